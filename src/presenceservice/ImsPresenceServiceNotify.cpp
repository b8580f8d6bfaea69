// The per-slot service's way from an incoming NOTIFY to its listener, which gets the PIDF documents as text.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imsframework/ImsLog.h"
#include "presenceservice/ImsPresenceServiceImpl.h"
#include "sip_utility/src/sipMultipartmessagebody.h"

using rcsuceaidlservice::SubscriptionInfo;
using rcsuceaidlservice::SubscriptionState;
using rcsuceaidlservice::SubscriptionStatus;
using uce::NotifyKind;
using uce::NotifyResult;
using uce::SipCode;

namespace {

SipCode answerTo(NotifyResult result) {
    switch (result) {
        case NotifyResult::kHandled:
            return SipCode::kOk;
        case NotifyResult::kFailed:
            return SipCode::kTemporarilyUnavailable;
        case NotifyResult::kUndecodableList:
            return SipCode::kAccepted;
        case NotifyResult::kNoContentId:
            return SipCode::kUnsupportedMediaType;
        default:
            return SipCode::kBadRequest;
    }
}

}  // namespace

// The PIDF parts of one list by their exact Content-ID. However many resources name a part, it is decoded once.
class ImsPresenceServiceImpl::DocumentTable {
public:
    // The documents that the resources of `list` name, among the parts from `part` on; both outlive the table. A later
    // part replaces an earlier one of the same Content-ID. The table holds an entry for each cid of the list, which
    // bounds it, however many parts there are.
    DocumentTable(const xrRichPresenceNotifyList& list, const SipMultipartMessageBody* part) {
        std::vector<std::string_view> contentIds;
        contentIds.reserve(list.resourceCount);
        for (const xrResourceInfo* resource = list.resources; resource != nullptr; resource = resource->next) {
            contentIds.emplace_back(resource->cid);
        }
        std::sort(contentIds.begin(), contentIds.end());
        contentIds.erase(std::unique(contentIds.begin(), contentIds.end()), contentIds.end());
        mDocuments.reserve(contentIds.size());
        for (const std::string_view contentId : contentIds) {
            mDocuments.push_back({.contentId = contentId});
        }
        for (; part != nullptr; part = part->m_pNextMultipartMessage) {
            add(*part);
        }
    }

    SubscriptionInfo describe(const xrResourceInfo& resource) {
        SubscriptionInfo info{.status = {static_cast<SubscriptionState>(resource.state), resource.reason}};
        Document* const document = find(resource.cid);
        if (document == nullptr || document->text.empty()) {
            return info;
        }
        info.pidf = document->text;
        if (!document->isRead) {
            document->entity = uce::entityOfPidf(document->text);
            document->isRead = true;
        }
        if (document->entity) {
            info.presentityUri = *document->entity;
            IMS_LOG(kMilestone, "%s::HandleMultiPartNotify Using presentity uri: %s", kTag, document->entity->c_str());
        } else {
            info.presentityUri = resource.uri;
            IMS_LOG(kMilestone, "%s::HandleMultiPartNotify Using rlmi uri: %s", kTag, resource.uri);
        }
        return info;
    }

private:
    struct Document {
        std::string_view contentId;  // a resource's cid
        std::string_view text{};     // empty until a part of that Content-ID comes
        bool isRead = false;
        std::optional<std::string> entity{};
    };

    static bool byContentId(const Document& a, const Document& b) { return a.contentId < b.contentId; }

    void add(const SipMultipartMessageBody& part) {
        const std::string_view text = uce::bodyOf(part);
        if (text.empty()) {
            IMS_LOG(kMilestone, "%s::HandleMultiPartNotify found empty pMultipartMessage", kTag);
            return;
        }
        const char* header = uce::contentIdOf(part);
        if (header == nullptr || *header == '\0') {
            IMS_LOG(kError, "%s::HandleMultiPartNotify Content-ID Header Value is NULL/empty", kTag);
            return;
        }
        if (Document* const document = find(uce::withoutAngleBrackets(header))) {
            document->text = text;
        }
    }

    Document* find(std::string_view contentId) {
        const auto found =
            std::lower_bound(mDocuments.begin(), mDocuments.end(), Document{.contentId = contentId}, byContentId);
        return found != mDocuments.end() && found->contentId == contentId ? &*found : nullptr;
    }

    std::vector<Document> mDocuments;  // by Content-ID, once each
};

std::optional<uce::NotifyAnswer> ImsPresenceServiceImpl::readNotify(RcsIpcIndication& indication) {
    UCE_IND_NOTIFYMSGRECEIVED notify;
    if (mListener == nullptr || !screen(&indication) || !indication.decodeIndicationData(notify)) {
        return std::nullopt;
    }
    const uint32_t requestId = indication.getRequestId();
    const int64_t userData = userDataOf(requestId);
    IMS_LOG(kMilestone, "%s::HandleIncomingNotifyMsg userData:[%ld] iRequestID:[%d]", kTag, userData,
            static_cast<int>(requestId));
    return uce::answerTo(notify, answerTo(handleNotifyBody(notify, requestId, userData)));
}

void ImsPresenceServiceImpl::HandleIncomingNotifyMsg(UCE_IND_NOTIFYMSGRECEIVED* notify, unsigned int requestId,
                                                     long userData) {
    IMS_LOG(kMilestone, "%s::HandleIncomingNotifyMsg userData:[%ld] iRequestID:[%d]", kTag, userData,
            static_cast<int>(requestId));
    if (notify != nullptr) {
        respond(notify->transactionId, handleNotifyBody(*notify, requestId, userData));
    }
}

NotifyResult ImsPresenceServiceImpl::handleNotifyBody(const UCE_IND_NOTIFYMSGRECEIVED& notify, unsigned int requestId,
                                                      long userData) {
    return uce::withBoundedLines(uce::kNotifyPassedOverLines, uce::kNotifyLines, "the NOTIFY",
                                 [&] { return readBody(notify, requestId, userData); });
}

NotifyResult ImsPresenceServiceImpl::readBody(const UCE_IND_NOTIFYMSGRECEIVED& notify, unsigned int requestId,
                                              long userData) {
    if (!uce::hasWholeBody(notify)) {
        return NotifyResult::kInvalidInput;
    }
    char* inflated = nullptr;
    if (notify.isGzip != 0) {
        const NotifyResult result =
            extractGzip(reinterpret_cast<const char*>(notify.body.data()), notify.bodyLength, &inflated);
        if (result != NotifyResult::kHandled) {
            IMS_LOG(kError, "%s::HandleIncomingNotifyMsg ExtractGzipContent() failed!", kTag);
            return result;
        }
    }
    uce::NotifyBody body(notify, Malloced<char>(inflated));

    const char* state = notify.subscriptionState.c_str();
    const NotifyKind kind = uce::classifyContentType(notify.contentType.c_str());
    IMS_LOG(kMilestone, "%s::HandleIncomingNotifyMsg eContentType = [%d]", kTag, static_cast<int>(kind));
    if (kind == NotifyKind::kSingleDocument) {
        return handlePidf(state, body.text(), requestId, userData);
    }
    if (kind == NotifyKind::kList) {
        if (SipMultipartMessageBody* root = body.split(notify.contentType.c_str())) {
            return handleMultiPart(state, root, requestId, userData);
        }
        IMS_LOG(kError, "%s::HandleMultiPartNotify initSipMultipartMessageBodyUtilityObj() failed!", kTag);
    }
    return NotifyResult::kFailed;
}

NotifyResult ImsPresenceServiceImpl::extractGzip(const char* body, unsigned int length, char** text) {
    const auto [result, size] = uce::inflateText(body, length, text);
    if (result == NotifyResult::kInvalidInput) {
        return result;
    }
    IMS_LOG(kFlow, "%s::ExtractGzipContent iUnzipContentLen = %d", kTag, static_cast<int>(size));
    if (size == 0) {
        IMS_LOG(kError, "%s::ExtractGzipContent DeCompressGzipData() failed", kTag);
    } else if (result != NotifyResult::kHandled) {
        IMS_LOG(kError, "%s::ExtractGzipContent malloc for pZipMsgBody failed!", kTag);
    }
    return result;
}

NotifyResult ImsPresenceServiceImpl::handlePidf(const char* subscriptionState, const char* pidf, unsigned int requestId,
                                                long userData) {
    IMS_LOG(kMilestone, "%s::HandlePidfNotify()", kTag);
    std::vector<SubscriptionInfo> contacts(1);
    SubscriptionInfo& contact = contacts.front();
    unsigned short expires = 0;  // only logged
    parseSubscriptionState(subscriptionState, contact.status, &expires);
    contact.pidf = pidf == nullptr ? "" : pidf;
    if (const auto entity = uce::entityOfPidf(contact.pidf)) {
        contact.presentityUri = *entity;
        IMS_LOG(kMilestone, "%s::HandlePidfNotify Using presentity uri: %s", kTag, entity->c_str());
    }
    tell(mListener, [&](auto& listener) {
        return listener.onSubscriptionInfoReceived(userData, contact.status, contacts, false);
    });
    forgetIfTerminated(contact.status, requestId);
    return NotifyResult::kHandled;
}

NotifyResult ImsPresenceServiceImpl::handleMultiPart(const char* subscriptionState, SipMultipartMessageBody* root,
                                                     unsigned int requestId, long userData) {
    IMS_LOG(kMilestone, "%s::HandleMultiPartNotify()", kTag);
    SubscriptionStatus status;
    parseSubscriptionState(subscriptionState, status, nullptr);
    if (root == nullptr || uce::bodyOf(*root).empty()) {
        IMS_LOG(kError, "%s::HandleMultiPartNotify pMultipartMessage invalid!", kTag);
        return NotifyResult::kInvalidInput;
    }
    const uce::DecodedRlmi list(mParser.decodeRlmiXml(uce::bodyOf(*root)));
    if (!list) {
        IMS_LOG(kError, "%s::HandleMultiPartNotify decodeRlmiXml failed!", kTag);
        return NotifyResult::kUndecodableList;
    }
    const unsigned parts = GetNumMultiPartMsg(root->m_pNextMultipartMessage);
    IMS_LOG(kFlow, "%s::HandleMultiPartNotify # of pidfs = %d", kTag, static_cast<int>(parts));

    DocumentTable documents(*list, root->m_pNextMultipartMessage);
    std::vector<SubscriptionInfo> batch;
    batch.reserve(std::min<size_t>(uce::kBatchSize, list->resourceCount));
    for (const xrResourceInfo* resource = list->resources; resource != nullptr && mListener;
         resource = resource->next) {
        batch.push_back(documents.describe(*resource));
        if (batch.size() == uce::kBatchSize || resource->next == nullptr) {
            tell(mListener,
                 [&](auto& listener) { return listener.onSubscriptionInfoReceived(userData, status, batch, true); });
            batch.clear();
        }
    }
    forgetIfTerminated(status, requestId);
    return NotifyResult::kHandled;
}

void ImsPresenceServiceImpl::forgetIfTerminated(const SubscriptionStatus& status, unsigned int requestId) {
    if (status.state == SubscriptionState::kTerminated) {
        const std::lock_guard lock(mRememberedLock);
        mSubscriptionMap.erase(requestId);
    }
}

bool ImsPresenceServiceImpl::parseSubscriptionState(const char* header, SubscriptionStatus& status,
                                                    unsigned short* expires) {
    IMS_LOG(kMilestone, "%s::ParseSubscribeStatus() start", kTag);
    if (header == nullptr || *header == '\0') {
        IMS_LOG(kError, "%s::ParseSubscribeStatus pSubStateHeader is invalid", kTag);
        return false;
    }
    const uce::SubscriptionHeader parsed = uce::readSubscriptionHeader(header);
    status.state = static_cast<SubscriptionState>(parsed.state);
    switch (status.state) {
        case SubscriptionState::kActive:
            IMS_LOG(kMilestone, "%s::ParseSubscribeStatus subStatus.state = ACTIVE", kTag);
            break;
        case SubscriptionState::kPending:
            IMS_LOG(kMilestone, "%s::ParseSubscribeStatus subStatus.state = pending", kTag);
            break;
        case SubscriptionState::kTerminated:
            IMS_LOG(kMilestone, "%s::ParseSubscribeStatus subStatus.state = Terminated", kTag);
            break;
        case SubscriptionState::kUnknown:
            IMS_LOG(kError, "%s::ParseSubscribeStatus subStatus.state = UNKNOWN", kTag);
            break;
    }
    if (parsed.expires && expires != nullptr) {
        *expires = *parsed.expires;
        IMS_LOG(kMilestone, "%s:: Expire time = [%d]", kTag, *expires);
    }
    if (parsed.reason) {
        status.terminationReason = *parsed.reason;
        IMS_LOG(kMilestone, "%s:: subStatus.terminationReason = %s", kTag, status.terminationReason.c_str());
    }
    return status.state != SubscriptionState::kUnknown;
}

void ImsPresenceServiceImpl::respond(unsigned int transactionId, NotifyResult result) {
    uce::answerNotify(mProxy, mInstanceId, transactionId, answerTo(result));
}

void ImsPresenceServiceImpl::RespondIncomingNotify(unsigned int transactionId, int result) {
    respond(transactionId, static_cast<NotifyResult>(result));
}

unsigned ImsPresenceServiceImpl::ExtractGzipContent(const char* body, unsigned int length, char** text) {
    return uce::codeOf(extractGzip(body, length, text));
}

unsigned ImsPresenceServiceImpl::GetContentType(const char* contentType) {
    return uce::codeOf(uce::classifyContentType(contentType));
}

unsigned ImsPresenceServiceImpl::HandlePidfNotify(const char* subscriptionState, const char* pidf,
                                                  unsigned int requestId, long userData) {
    return uce::codeOf(handlePidf(subscriptionState, pidf, requestId, userData));
}

unsigned ImsPresenceServiceImpl::HandleMultiPartNotify(const char* subscriptionState, SipMultipartMessageBody* root,
                                                       unsigned int requestId, long userData) {
    return uce::codeOf(handleMultiPart(subscriptionState, root, requestId, userData));
}

unsigned ImsPresenceServiceImpl::ParseSubscribeStatus(const char* header, SubscriptionStatus& status,
                                                      unsigned short* expires) {
    return parseSubscriptionState(header, status, expires) ? 1 : 0;
}

char* ImsPresenceServiceImpl::removeStartAndEndTagChar(char* text) {
    return uce::stripAngleBrackets(text);
}

unsigned ImsPresenceServiceImpl::GetNumMultiPartMsg(SipMultipartMessageBody* part) {
    const unsigned count = uce::countParts(part);
    IMS_LOG(kDetail, "GetNumMultiPartMsg()returns %d", static_cast<int>(count));
    return count;
}
