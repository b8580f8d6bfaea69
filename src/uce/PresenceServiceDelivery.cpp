// The per-SIM service's way from a collector full of decoded documents to its listeners.

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "imsframework/ImsLog.h"
#include "uce/Capabilities.h"
#include "uce/PresenceServiceImpl.h"

using uce::NotifyKind;
using uceaidlservice::IPresenceListener;
using uceaidlservice::PresResInfo;
using uceaidlservice::PresRlmiInfo;
using uceaidlservice::PresSubscriptionState;
using uceaidlservice::PresTupleInfo;

namespace {

std::vector<PresenceTupleWrapper> wrapTuples(const xrPresenceNotifyDocument& document) {
    std::vector<PresenceTupleWrapper> wrappers;
    PresenceTupleWrapper::populatePresTupleWrapperArray(wrappers, document.tuples, document.tupleCount);
    return wrappers;
}

// Pairs each resource of a list with the first document whose Content-ID is its cid, without regard to case.
// However many resources name a document, it is converted once: while it was decoded when `converted` holds it, else
// here.
class Pairing {
public:
    Pairing(const xrPresenceEnNotify& collector, uce::ConvertedTuples* converted)
        : mDocuments(converted != nullptr && converted->list ? *converted->list : ownTable(collector)) {}

    // Once for each resource of the list, in the order of its chain. It overwrites all of `info`, in the memory that
    // `info` already has.
    void describe(const xrResourceInfo& resource, PresResInfo& info) {
        info.resourceUri = resource.uri;
        info.name = resource.name;
        info.instanceState = static_cast<PresSubscriptionState>(resource.state);
        info.instanceId = resource.instanceId;
        info.reason = resource.reason;
        uce::ListDocuments::Entry& entry = mDocuments.of(mPosition++);
        if (entry.arrived) {
            IMS_LOG(kDetail, "multipart content-id [%s] with length %d", entry.contentId,
                    static_cast<int>(std::strlen(entry.contentId)));
            IMS_LOG(kDetail, "resource list content-id [%s] with length %d", resource.cid,
                    static_cast<int>(std::strlen(resource.cid)));
            IMS_LOG(kDetail, "bPiDfAvailable = TRUE");
            give(entry, info);
        } else {
            info.presentityUri.clear();
            info.tuples.clear();
        }
        IMS_LOG(kDetail, "PresenceServiceImpl::IMSP_Helper_SendNotifyInd, Resource [%s] has [%d] tuples", resource.uri,
                entry.arrived ? static_cast<int>(entry.tupleCount) : 0);
    }

private:
    // For a collector that was filled elsewhere: its documents still hold their records.
    uce::ListDocuments& ownTable(const xrPresenceEnNotify& collector) {
        uce::ListDocuments& table = mOwn.emplace(*collector.list);
        for (const xrPresenceNotifyDocument* document = collector.documents; document != nullptr;
             document = document->next) {
            table.add(*document);
        }
        return table;
    }

    // The last resource of the entry takes what the others got copies of.
    static void give(uce::ListDocuments::Entry& entry, PresResInfo& info) {
        if (!entry.tuples) {
            entry.tuples = uce::TupleInfos(entry.records, entry.tupleCount).take();
        }
        if (--entry.usesLeft == 0) {
            info.presentityUri = std::move(entry.entity);
            info.tuples = std::move(*entry.tuples);
        } else {
            info.presentityUri = entry.entity;
            info.tuples = *entry.tuples;
        }
    }

    std::optional<uce::ListDocuments> mOwn;
    uce::ListDocuments& mDocuments;
    size_t mPosition = 0;  // of the next resource on the list's chain
};

}  // namespace

void PresenceServiceImpl::IMSP_Helper_SendNotifyInd(xrPresenceEnNotify* collector, unsigned int requestId,
                                                    const char* subscriptionState) {
    sendNotifyInd(collector, requestId, subscriptionState, nullptr);
}

void PresenceServiceImpl::sendNotifyInd(xrPresenceEnNotify* collector, unsigned int requestId,
                                        const char* subscriptionState, uce::ConvertedTuples* converted) {
    if (collector == nullptr) {
        return;
    }
    PresSubscriptionState state = PresSubscriptionState::kTerminated;
    unsigned short expires = 0;
    char reason[uce::kReasonCapacity] = "";
    IMS_LOG(kDetail, "PRESENCE ALERT> ::Subscription-state:[%s]",
            subscriptionState == nullptr ? "" : subscriptionState);
    if (!parseSubscriptionState(subscriptionState, &state, &expires, reason, sizeof reason)) {
        IMS_LOG(kDetail, " PRESENCE ALERT> ::IMSP_Helper_SendNotifyInd  Fail to parse Subscription-state, status=[%d]",
                static_cast<int>(state));
    }

    const xrRichPresenceNotifyList* list = collector->list;
    if (collector->kind == NotifyKind::kSingleDocument && collector->documents != nullptr) {
        IMS_LOG(kDetail, "PresenceServiceImpl::IMSP_Helper_SendNotifyInd, eContentType = IMSP_NOTIFY_APP_PIDF");
        xrPresenceNotifyDocument& document = *collector->documents;
        if (converted != nullptr) {
            IMS_LOG(kDetail, "Send ContactCapInfoReceived() with %d tuple info", static_cast<int>(document.tupleCount));
            notifyContactCapInfo(document.entity, std::move(*converted->arriving).take());
        } else {
            std::vector<PresenceTupleWrapper> wrappers = wrapTuples(document);
            IMS_LOG(kDetail, "Send ContactCapInfoReceived() with %d tuple info", static_cast<int>(document.tupleCount));
            NotifyListener_ContactCapInfoReceived(document.entity, wrappers);
        }
    } else if (collector->kind == NotifyKind::kList && list != nullptr && list->resourceCount != 0) {
        IMS_LOG(kDetail, "PresenceServiceImpl::IMSP_Helper_SendNotifyInd, eContentType = IMSP_NOTIFY_MULTIPART");
        if (*reason != '\0') {
            IMS_LOG(kDetail, " copy a terminated reason..");
        }
        deliverList(*collector,
                    {.uri = list->uri,
                     .version = static_cast<int32_t>(list->version),
                     .fullState = list->fullState != 0,
                     .name = list->name,
                     .requestId = static_cast<int32_t>(requestId),
                     .subscriptionState = state,
                     .expires = expires,
                     .terminatedReason = reason},
                    converted);
    } else {
        IMS_LOG(kDetail, "PresenceServiceImpl IMSP_Helper_SendNotifyInd Unknown Content type[%d]",
                static_cast<int>(collector->kind));
    }
}

void PresenceServiceImpl::deliverList(const xrPresenceEnNotify& collector, PresRlmiInfo listInfo,
                                      uce::ConvertedTuples* converted) {
    Pairing pairing(collector, converted);
    const size_t total = collector.list->resourceCount;
    const xrResourceInfo* resource = collector.list->resources;
    // Each batch overwrites the one before, which makes thousands of copies of one large document cheap.
    std::vector<PresResInfo> batch;
    for (size_t delivered = 0; delivered < total; delivered += batch.size()) {
        batch.resize(std::min(total - delivered, uce::kBatchSize));
        for (PresResInfo& info : batch) {
            pairing.describe(*resource, info);
            resource = resource->next;
        }
        IMS_LOG(kDetail, "Notifying ListContactCapInfoReceived: [%d]-[%d] of [%d]", static_cast<int>(delivered),
                static_cast<int>(delivered + std::min(batch.size(), uce::kBatchSize - 1)), static_cast<int>(total));
        NotifyListener_ContactListCapInfoReceived(&listInfo, &batch);
    }
}

bool PresenceServiceImpl::parseSubscriptionState(const char* header, PresSubscriptionState* state,
                                                 unsigned short* expires, char* reason, unsigned short reasonSize) {
    IMS_LOG(kDetail, "<PresenceServiceImpl> imspParseSubscibeStatus() start");
    if (header == nullptr || *header == '\0' || state == nullptr) {
        IMS_LOG(kError, "<PresenceServiceImpl> Either pContext or pReturnState is null.");
        return false;
    }
    const uce::SubscriptionHeader parsed = uce::readSubscriptionHeader(header);
    *state = static_cast<PresSubscriptionState>(parsed.state);
    switch (*state) {
        case PresSubscriptionState::kActive:
            IMS_LOG(kDetail, "<PresenceServiceImpl> SubscibeStatus = active");
            break;
        case PresSubscriptionState::kPending:
            IMS_LOG(kDetail, "<PresenceServiceImpl> SubscibeStatus = pending");
            break;
        case PresSubscriptionState::kTerminated:
            IMS_LOG(kDetail, "<PresenceServiceImpl> SubscibeStatus = Terminated");
            break;
        case PresSubscriptionState::kUnknown:
            IMS_LOG(kError, "<PresenceServiceImpl> Unknown subsribe status = %d", static_cast<int>(*state));
            break;
    }
    if (parsed.expires && expires != nullptr) {
        *expires = *parsed.expires;
        IMS_LOG(kDetail, "<PresenceServiceImpl> Expires Time = [%d]", *expires);
    }
    if (parsed.reason && reason != nullptr && reasonSize != 0) {
        const size_t length = parsed.reason->copy(reason, reasonSize - 1);
        reason[length] = '\0';
        IMS_LOG(kDetail, "<PresenceServiceImpl> pTerminatedReason: %s , len: %d", reason, static_cast<int>(length));
    }
    return *state != PresSubscriptionState::kUnknown;
}

void PresenceServiceImpl::NotifyListener_ContactCapInfoReceived(char* entity,
                                                                std::vector<PresenceTupleWrapper>& wrappers) {
    notifyContactCapInfo(entity, PresenceTupleWrapper::getHidlVec(wrappers));
}

void PresenceServiceImpl::notifyContactCapInfo(const char* entity, const std::vector<PresTupleInfo>& tuples) {
    const std::string presentityUri = entity;
    mlistnerlist.forEach(
        [&](IPresenceListener& listener) { return listener.onContactCapInfoReceived(presentityUri, tuples); });
}

void PresenceServiceImpl::NotifyListener_ContactListCapInfoReceived(PresRlmiInfo* list,
                                                                    std::vector<PresResInfo>* resources) {
    mlistnerlist.forEach(
        [&](IPresenceListener& listener) { return listener.onListContactCapInfoReceived(*list, *resources); });
}
