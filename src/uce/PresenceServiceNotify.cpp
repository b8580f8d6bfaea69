// The per-SIM service's way from an incoming NOTIFY to a collector full of decoded documents, and to the answer.

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "imsframework/ImsLog.h"
#include "sip_utility/src/sipMultipartmessagebody.h"
#include "uce/Capabilities.h"
#include "uce/PresenceServiceImpl.h"

using uce::NotifyKind;
using uce::NotifyResult;
using uce::SipCode;

namespace {

// What FreeNotifyData does.
void freeCollector(xrPresenceEnNotify* collector) {
    if (collector == nullptr) {
        return;
    }
    uce::freeNotifyList(collector->list);
    for (xrPresenceNotifyDocument* document = collector->documents; document != nullptr;) {
        std::free(document->tuples);
        std::free(std::exchange(document, document->next));
    }
    std::free(collector);
}

struct CollectorDeleter {
    void operator()(xrPresenceEnNotify* collector) const { freeCollector(collector); }
};
using Collector = std::unique_ptr<xrPresenceEnNotify, CollectorDeleter>;

// Null without memory.
Collector makeCollector(NotifyKind kind) {
    Collector collector(uce::allocateRecord<xrPresenceEnNotify>());
    if (collector) {
        collector->kind = kind;
    }
    return collector;
}

SipCode answerToList(NotifyResult result) {
    switch (result) {
        case NotifyResult::kHandled:
            return SipCode::kOk;
        case NotifyResult::kUndecodableList:
            return SipCode::kAccepted;
        case NotifyResult::kNoContentId:
            return SipCode::kUnsupportedMediaType;
        case NotifyResult::kTooManyParts:
            return SipCode::kBadRequest;
        default:
            return SipCode::kTemporarilyUnavailable;
    }
}

// Appends a record of `document` to the collector, which takes its tuples over. False, with a log line, without
// memory.
bool appendDocument(const char* contentId, xrRichPresenceNotifyIndvResource& document, xrPresenceEnNotify& collector) {
    const bool isFirst = collector.documents == nullptr;
    auto* node = uce::allocateRecord<xrPresenceNotifyDocument>();
    if (node == nullptr) {
        IMS_LOG_TEXT(kError, isFirst ? "IMSP_Helper_AddResourceInfoToList m_head Malloc Failed"
                                     : "IMSP_Helper_AddResourceInfoToList destTravelNode Malloc Failed");
        return false;
    }
    node->tuples = std::exchange(document.tuples, nullptr);
    node->tupleCount = std::exchange(document.tupleCount, 0);
    uce::setField(node->entity, document.entity);
    if (collector.kind == NotifyKind::kList && contentId != nullptr) {
        uce::setField(node->contentId, contentId);
    }
    (isFirst ? collector.documents : collector.lastDocument->next) = node;
    collector.lastDocument = node;
    return true;
}

void logBody(std::string_view body) {
    if (!ImsLog::isEnabled()) {
        return;
    }
    const std::string text(body);  // for "%s", which needs a NUL after the body
    IMS_LOG(kDetail, "pCurrMultipartMessage->GetMessageBody() has length %d ", static_cast<int>(body.size()));
    IMS_LOG(kDetail, "pCurrMultipartMessage->GetMessageBody() returns %s ", text.c_str());
}

// Into `header`, which is left empty when the part has none.
void readContentId(const SipMultipartMessageBody& part, std::string& header) {
    const char* value = uce::contentIdOf(part);
    if (value != nullptr && *value != '\0') {
        IMS_LOG(kDetail, "Content-ID Header is present");
        IMS_LOG(kDetail, "Content-ID = %s", value);
        header = value;
        return;
    }
    if (value != nullptr) {
        IMS_LOG(kDetail, "But, Content-ID Header Value is NULL");
    }
    IMS_LOG(kDetail, "Content-ID Header Value is not found.");
    header.clear();
}

}  // namespace

std::optional<uce::NotifyAnswer> PresenceServiceImpl::readNotify(RcsIpcIndication& indication) {
    UCE_IND_NOTIFYMSGRECEIVED notify;
    if (!accept(&indication, mPresenceVersion) || !indication.decodeIndicationData(notify)) {
        return std::nullopt;
    }
    IMS_LOG(kDetail, "PresenceServiceImpl::HandleIncomingNotifyMsg, Start");
    return uce::answerTo(notify, handleNotifyBody(notify, indication.getRequestId()));
}

void PresenceServiceImpl::HandleIncomingNotifyMsg(UCE_IND_NOTIFYMSGRECEIVED* notify, unsigned int requestId) {
    IMS_LOG(kDetail, "PresenceServiceImpl::HandleIncomingNotifyMsg, Start");
    if (notify != nullptr) {
        RespondIncomingNotify(notify->transactionId, uce::codeOf(handleNotifyBody(*notify, requestId)));
    }
}

SipCode PresenceServiceImpl::handleNotifyBody(const UCE_IND_NOTIFYMSGRECEIVED& notify, unsigned int requestId) {
    return uce::withBoundedLines(uce::kNotifyPassedOverLines, uce::kNotifyLines, "the NOTIFY",
                                 [&] { return readBody(notify, requestId); });
}

SipCode PresenceServiceImpl::readBody(const UCE_IND_NOTIFYMSGRECEIVED& notify, unsigned int requestId) {
    if (!uce::hasWholeBody(notify)) {
        return SipCode::kBadRequest;
    }
    char* inflated = nullptr;
    if (notify.isGzip != 0 && extractGzip(reinterpret_cast<const char*>(notify.body.data()), notify.bodyLength,
                                          &inflated) != NotifyResult::kHandled) {
        IMS_LOG(kError, "<PRESENCE ALERT> imspExtractGzipContent() failed!");
        return SipCode::kTemporarilyUnavailable;
    }
    uce::NotifyBody body(notify, Malloced<char>(inflated));

    const char* state = notify.subscriptionState.c_str();
    const NotifyKind kind = uce::classifyContentType(notify.contentType.c_str());
    IMS_LOG(kError, "<PRESENCE ALERT> eContentType is: %d", static_cast<int>(kind));
    if (kind == NotifyKind::kList) {
        IMS_LOG(kError, "pMultiPartUtility not null | dlsym SipMultipartMessageBodyUtility successful");
        SipMultipartMessageBody* root = body.split(notify.contentType.c_str());
        if (root == nullptr) {
            return SipCode::kBadRequest;
        }
        IMS_LOG(kError, "pMultipartMessage not null");
        return answerToList(handleMultiPart(state, requestId, root));
    }
    if (const Collector collector = kind == NotifyKind::kSingleDocument ? makeCollector(kind) : nullptr) {
        collector->documentsPending = 1;
        uce::ConvertedTuples converted;
        if (handlePidf(state, requestId, collector.get(), body.text(), nullptr, &converted) == NotifyResult::kHandled) {
            return SipCode::kOk;
        }
        IMS_LOG(kError, "<PRESENCE ALERT> imspHandlePidfNotify() failed!");
    }
    return SipCode::kTemporarilyUnavailable;
}

NotifyResult PresenceServiceImpl::extractGzip(const char* body, unsigned int length, char** text) {
    const auto [result, size] = uce::inflateText(body, length, text);
    if (result == NotifyResult::kInvalidInput) {
        return result;
    }
    IMS_LOG(kDetail, "<PRESENCE ALERT> imspExtractGzipContent() zip content length %d", static_cast<int>(length));
    IMS_LOG(kDetail, "<PRESENCE ALERT> imspExtractGzipContent() unzip content length %d", static_cast<int>(size));
    if (size == 0) {
        IMS_LOG(kError, "DeCompressGzipData() failed");
    } else if (result != NotifyResult::kHandled) {
        IMS_LOG(kError, "<PRESENCE ALERT> imspExtractGzipContent() Memory allocation failure");
    }
    return result;
}

NotifyResult PresenceServiceImpl::handleMultiPart(const char* subscriptionState, unsigned int requestId,
                                                  SipMultipartMessageBody* root) {
    IMS_LOG(kDetail, "imspHandleMultiPartNotify");
    const Collector collector = makeCollector(NotifyKind::kList);
    uce::ConvertedTuples converted;  // lives no longer than the collector, whose list its table reads
    NotifyResult result = collectList(collector.get(), root);
    if (result == NotifyResult::kHandled) {
        result = collectDocuments(subscriptionState, requestId, *collector, root->m_pNextMultipartMessage, converted);
    } else {
        IMS_LOG(kDetail, "Calling imspHandleRlmiNotify() failed");
    }
    IMS_LOG(kDetail, "imspHandleMultiPartNotify() returns %d", static_cast<int>(result));
    return result;
}

NotifyResult PresenceServiceImpl::collectList(xrPresenceEnNotify* collector, SipMultipartMessageBody* root) {
    if (root == nullptr) {
        IMS_LOG(kError, "<PRESENCE ALERT> imspHandleIncomingNotify could not get the preamble content");
        return NotifyResult::kNoContentId;
    }
    if (collector == nullptr) {
        IMS_LOG(kError, "malloc for enNotifyList failed!");
        return NotifyResult::kFailed;
    }
    const std::string_view rlmi = uce::bodyOf(*root);
    if (rlmi.empty()) {
        return NotifyResult::kFailed;
    }
    logBody(rlmi);

    const unsigned documents = imspGetNumMultiPartMsg(root->m_pNextMultipartMessage);
    IMS_LOG(kDetail, "IMSPresenceEnabler::imspHandleMultiPartNotify: numOfMultiPartMsgLeft: [%d] ",
            static_cast<int>(documents));
    if (documents > UINT16_MAX) {
        IMS_LOG(kError, "imspHandleMultiPartNotify() refuses a list of %u parts", documents);
        return NotifyResult::kTooManyParts;
    }
    collector->documentsPending = documents;
    return handleRlmi(collector, rlmi);
}

NotifyResult PresenceServiceImpl::collectDocuments(const char* subscriptionState, unsigned int requestId,
                                                   xrPresenceEnNotify& collector, const SipMultipartMessageBody* part,
                                                   uce::ConvertedTuples& converted) {
    if (collector.documentsPending == 0) {
        IMS_LOG(kDetail, "No PIDF in the multipart document! Send 200 response and indication to UI");
        sendNotifyInd(&collector, requestId, subscriptionState, &converted);
    }
    // Only the documents that a listener can still be given are decoded.
    uce::ListDocuments& wanted = converted.list.emplace(*collector.list);
    std::string header;  // one buffer for all parts
    for (; part != nullptr; part = part->m_pNextMultipartMessage) {
        bool added = false;
        if (part->m_pMessageBody != nullptr) {
            readContentId(*part, header);
            if (header.empty()) {
                return NotifyResult::kNoContentId;
            }
            const char* contentId = removeStartAndEndTagChar(header.data());
            IMS_LOG(kDetail, "Content-ID = %s", contentId);
            converted.arrivingFor = wanted.waitingEntry(contentId);
            if (converted.arrivingFor) {
                // Read where the part holds it: the reader makes the copy that it decodes.
                const std::string_view pidf = uce::bodyOf(*part);
                logBody(pidf);
                added = handlePidf(subscriptionState, requestId, &collector, pidf, contentId, &converted) ==
                        NotifyResult::kHandled;
            } else {
                IMS_LOG(kDetail, "No resource is waiting for the document of Content-ID %s", contentId);
            }
            IMS_LOG(kDetail, "pCurrMultipartMessage = 0x%x; m_pNextMultipartMessage = 0x%x", logAddress(part),
                    logAddress(part->m_pNextMultipartMessage));
        }
        if (!added) {
            // One contact's unusable document must not hold back the others.
            countDownDocuments(subscriptionState, requestId, collector, &converted);
        }
    }
    return NotifyResult::kHandled;
}

NotifyResult PresenceServiceImpl::handleRlmi(xrPresenceEnNotify* collector, std::string_view rlmi) {
    if (collector == nullptr || rlmi.empty() || rlmi.front() == '\0') {
        IMS_LOG(kError, "imspHandleRlmiNotify() invalid param ");
        return NotifyResult::kInvalidInput;
    }
    collector->list = mParser.decodeRlmiXml(rlmi);
    if (collector->list == nullptr) {
        IMS_LOG(kError, "imspHandleRlmiNotify() PresenceParserToNotifyResource() returned FALSE!");
        return NotifyResult::kUndecodableList;
    }
    return NotifyResult::kHandled;
}

NotifyResult PresenceServiceImpl::handlePidf(const char* subscriptionState, unsigned int requestId,
                                             xrPresenceEnNotify* collector, std::string_view pidf,
                                             const char* contentId, uce::ConvertedTuples* converted) {
    IMS_LOG(kDetail, "imspHandlePidfNotify()");
    if (collector == nullptr || pidf.empty() || pidf.front() == '\0') {
        IMS_LOG(kError, "imspHandlePidfNotify() invalid params ");
        return NotifyResult::kInvalidInput;
    }
    uce::DecodedPidf onHeap;
    xrRichPresenceNotifyIndvResource decoded{};  // the collector copies what it keeps of it
    xrRichPresenceNotifyIndvResource* document = nullptr;
    if (converted == nullptr) {
        onHeap.reset(mParser.decodePidfXml(pidf));
        document = onHeap.get();
    } else {
        // The tuples go straight into the form that the listeners get.
        converted->arriving = uce::decodePidfTuples(mParser, pidf, decoded);
        document = converted->arriving ? &decoded : nullptr;
    }
    if (document == nullptr) {
        IMS_LOG(kError, "<PRESENCE ALERT> decodePidfXml() returned NULL!");
        return NotifyResult::kFailed;
    }
    IMS_LOG(kDetail, "<PRESENCE ALERT> calling IMSP_Helper_AddResourceInfoToList() to send notify indication");
    return addResourceInfo(subscriptionState, requestId, contentId, document, collector, converted);
}

NotifyResult PresenceServiceImpl::addResourceInfo(const char* subscriptionState, unsigned int requestId,
                                                  const char* contentId, xrRichPresenceNotifyIndvResource* document,
                                                  xrPresenceEnNotify* collector, uce::ConvertedTuples* converted) {
    if (document == nullptr || collector == nullptr) {
        IMS_LOG(kError, "IMSP_Helper_AddResourceInfoToList Input data NULL");
        return NotifyResult::kInvalidInput;
    }
    IMS_LOG(kDetail, "IMSP_Helper_AddResourceInfoToList");
    if (converted != nullptr && collector->kind == NotifyKind::kList) {
        // What the resources get of the document goes to the list's table, and no record of it is made.
        if (const std::optional<uint32_t> entry = std::exchange(converted->arrivingFor, std::nullopt)) {
            converted->list->add(*entry, contentId, document->entity, document->tupleCount,
                                 std::move(*converted->arriving).take());
        }
        converted->arriving.reset();
    } else if (!appendDocument(contentId, *document, *collector)) {
        return NotifyResult::kFailed;
    }
    ++collector->documentsAdded;
    countDownDocuments(subscriptionState, requestId, *collector, converted);
    return NotifyResult::kHandled;
}

void PresenceServiceImpl::countDownDocuments(const char* subscriptionState, unsigned int requestId,
                                             xrPresenceEnNotify& collector, uce::ConvertedTuples* converted) {
    if (--collector.documentsPending == 0) {
        sendNotifyInd(&collector, requestId, subscriptionState, converted);
    }
}

void PresenceServiceImpl::FreeNotifyData(xrPresenceEnNotify* collector) {
    freeCollector(collector);
}

void PresenceServiceImpl::RespondIncomingNotify(unsigned int transactionId, unsigned int sipCode) {
    if (const std::optional<SipCode> code = uce::sipCodeFrom(sipCode)) {
        uce::answerNotify(mProxy, mInstanceId, transactionId, *code);
    }
}

unsigned PresenceServiceImpl::imspExtractGzipContent(const char* body, unsigned int length, char** text) {
    return uce::codeOf(extractGzip(body, length, text));
}

unsigned PresenceServiceImpl::imspGetContentType(const char* contentType) {
    return uce::codeOf(uce::classifyContentType(contentType));
}

unsigned PresenceServiceImpl::imspHandleMultiPartNotify(const char* subscriptionState, unsigned int requestId,
                                                        SipMultipartMessageBody* root) {
    return uce::codeOf(handleMultiPart(subscriptionState, requestId, root));
}

unsigned PresenceServiceImpl::imspHandleRlmiNotify(int /*unused*/, xrPresenceEnNotify* collector, const char* rlmi) {
    return uce::codeOf(handleRlmi(collector, rlmi != nullptr ? rlmi : ""));
}

unsigned PresenceServiceImpl::imspHandlePidfNotify(const char* subscriptionState, unsigned int requestId,
                                                   xrPresenceEnNotify* collector, const char* pidf,
                                                   const char* contentId) {
    return uce::codeOf(
        handlePidf(subscriptionState, requestId, collector, pidf != nullptr ? pidf : "", contentId, nullptr));
}

unsigned PresenceServiceImpl::IMSP_Helper_AddResourceInfoToList(const char* subscriptionState, unsigned int requestId,
                                                                const char* contentId,
                                                                xrRichPresenceNotifyIndvResource* document,
                                                                xrPresenceEnNotify* collector) {
    return uce::codeOf(addResourceInfo(subscriptionState, requestId, contentId, document, collector, nullptr));
}

unsigned PresenceServiceImpl::imspParseSubscibeStatus(const char* header, uceaidlservice::PresSubscriptionState* state,
                                                      unsigned short* expires, char* reason,
                                                      unsigned short reasonSize) {
    return parseSubscriptionState(header, state, expires, reason, reasonSize) ? 1 : 0;
}

char* PresenceServiceImpl::removeStartAndEndTagChar(char* text) {
    return uce::stripAngleBrackets(text);
}

unsigned PresenceServiceImpl::imspGetNumMultiPartMsg(SipMultipartMessageBody* part) {
    const unsigned count = uce::countParts(part);
    IMS_LOG(kDetail, "imspGetNumMultiPartMsg()returns %d", static_cast<int>(count));
    return count;
}
