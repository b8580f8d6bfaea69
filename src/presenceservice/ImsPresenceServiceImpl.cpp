#include "presenceservice/ImsPresenceServiceImpl.h"

#include <algorithm>

#include "android/SystemClock.h"
#include "imsframework/ClientText.h"
#include "imsframework/ImsLog.h"
#include "imsframework/ModemValues.h"
#include "presenceservice/ImsPresenceManager.h"
#include "uce/ClientInput.h"
#include "uce/ModemRecords.h"

using rcsuceaidlservice::ServiceStatus;
using rcsuceaidlservice::UceStatusCode;
using uce::reply;

ImsPresenceServiceImpl::ImsPresenceServiceImpl(unsigned int slot, std::shared_ptr<ndk::ICInterface> listener,
                                               RcsProxy& proxy, ImsPresenceManager& manager, unsigned char flag)
    : SlotService(kTag, slot, proxy, manager),
      mManager(manager),
      mListener(std::static_pointer_cast<rcsuceaidlservice::IPresenceListener>(std::move(listener))),
      mFlag(flag) {
    IMS_LOG(kFlow, "%s::[%x] ctor", kTag, logAddress(this));
}

ImsPresenceServiceImpl::~ImsPresenceServiceImpl() {
    IMS_LOG(kMilestone, "%s dtor", kTag);
    mProxy.RemoveListener(this);
}

void ImsPresenceServiceImpl::initialize() {
    mProxy.AddListener(this);
    if (mListener != nullptr) {
        const ServiceStatus status = initialStatus(RCS_SERVICE_ENABLER_TYPE::kPresence);
        tell(mListener, [&](auto& listener) { return listener.onServiceStatus(status); });
        if (status == ServiceStatus::kAvailable) {
            const int32_t trigger = mProxy.GetPublishTriggerType(mInstanceId);
            IMS_LOG(kFlow, "%s initialize Trigger Type[%d]", kTag, trigger);
            tell(mListener, [&](auto& listener) { return listener.onPublishTrigger(trigger); });
        }
    }
    sendHeldRequests();
}

// Requests

ndk::ScopedAStatus ImsPresenceServiceImpl::closeService(UceStatusCode* status) {
    if (refusesCall(__func__)) {
        return reply(status, UceStatusCode::kFailure);
    }
    end();
    mManager.removeService(mInstanceId, ref<ImsPresenceServiceImpl>());
    return reply(status, UceStatusCode::kAccepted);
}

ndk::ScopedAStatus ImsPresenceServiceImpl::getContactCapability(const std::vector<std::string>& contactUris,
                                                                int64_t userData, UceStatusCode* status) {
    if (refusesCall(__func__)) {
        return reply(status, UceStatusCode::kFailure);
    }
    IMS_LOG(kFlow, "%s::getContactCapability start userdata: [%ld]", kTag, userData);
    if (!uce::acceptsUris(contactUris, kTag)) {
        return reply(status, UceStatusCode::kFailure);
    }
    const bool sent = post({uce::Awaited::Kind::kSubscription}, [&](RcsIpcRequest& request) {
        if (contactUris.size() == 1) {
            request.GetContactCap(contactUris.front(), toUserData(userData));
        } else {
            request.GetContactListCap(contactUris, toUserData(userData));
        }
    });
    IMS_LOG(kFlow, "%s::getContactCapability done with switching context", kTag);
    IMS_LOG(kFlow, "%s::getContactCapability End", kTag);
    return reply(status, uce::acceptedOrFailed(sent));
}

ndk::ScopedAStatus ImsPresenceServiceImpl::publishCapability(const std::string& pidf, int64_t userData,
                                                             UceStatusCode* status) {
    if (refusesCall(__func__)) {
        return reply(status, UceStatusCode::kFailure);
    }
    IMS_LOG(kFlow, "%s::publishCapability", kTag);
    if (!client::fits(client::Field::kDocument, pidf, kTag)) {
        return reply(status, UceStatusCode::kInvalidDocument);
    }
    const uce::DecodedPidf document(mParser.decodePidfXml(pidf.c_str()));
    if (!document) {
        IMS_LOG(kError, "%s::publishCaps decodePidfXml() returned NULL!", kTag);
        return reply(status, UceStatusCode::kInvalidDocument);
    }
    PresCapWrapper caps;
    caps.capabilities = CapabilityWrapper(document->tuples, document->tupleCount);
    if (document->tupleCount != 0) {
        caps.contactUri = document->tuples[0].contact;
    }
    // A document may hold line breaks, and so may its contact.
    if (!uce::acceptsUriOrNone(caps.contactUri, kTag)) {
        return reply(status, UceStatusCode::kInvalidDocument);
    }
    return reply(status, publishCapabilityInternal(caps, userData));
}

UceStatusCode ImsPresenceServiceImpl::publishCapabilityInternal(const PresCapWrapper& caps, int64_t userData) {
    IMS_LOG(kFlow, "%s::publishCapabilityInternal", kTag);
    RCS_IPC_PUBLISHMYCAP record;
    if (!uce::packPublication(caps, record)) {
        return UceStatusCode::kFailure;
    }
    IMS_LOG(kFlow, "%s::publishCapabilityInternal: CapMask[%u]", kTag, record.capabilityMask);
    return uce::acceptedOrFailed(post({uce::Awaited::Kind::kPublication}, [&](RcsIpcRequest& request) {
        request.PublishMyCap(record, toUserData(userData));
    }));
}

// Messages from the modem

void ImsPresenceServiceImpl::NotifyIpcResponse(RcsIpcResponse* response) {
    if (const auto self = ref()) {
        HandleIpcResponse(response);
    }
}

void ImsPresenceServiceImpl::NotifyIpcIndication(RcsIpcIndication* indication) {
    if (const auto self = ref()) {
        HandleIpcIndication(indication);
    }
}

void ImsPresenceServiceImpl::HandleIpcResponse(RcsIpcResponse* response) {
    if (!screen(response) || mListener == nullptr) {
        return;
    }
    const ClientCmdId command = response->getClientCmdId();
    const bool isPublication = command == ClientCmdId::kPublishMyCap;
    const bool isQuery = command == ClientCmdId::kGetContactCap || command == ClientCmdId::kGetContactListCap;
    if (!isPublication && !isQuery && command != ClientCmdId::kReenableService) {
        return;
    }
    const int64_t userData = fromUserData(response->getUserData());
    const UceStatusCode status = convertToUceStatusCode(response->getResponseStatus());
    tell(mListener, [&](auto& listener) { return listener.onCmdStatus(userData, status); });
    if (status == UceStatusCode::kAccepted && (isPublication || isQuery)) {
        remember(isPublication ? mPublishMap : mSubscriptionMap, response->getRequestId(), userData);
    }
}

// Only a request that is still open is remembered: a subscription that its terminated NOTIFY ended before the modem's
// response still awaits its SIP answer, which carries the userData, and is forgotten with it.
void ImsPresenceServiceImpl::remember(RememberedMap& requests, uint32_t requestId, int64_t userData) {
    if (closed(requestId)) {
        return;
    }
    const std::lock_guard lock(mRememberedLock);
    requests[requestId] = {userData, android::uptimeMillis() + kAnswerWaitMillis};
    // Requests also close without a message (their wait ends, the modem's state goes): between sweeps, what is kept
    // of them is forgotten once the maps have doubled since they were last looked over.
    if (mPublishMap.size() + mSubscriptionMap.size() >= mLookOverAt) {
        forgetEndedLocked();
    }
}

void ImsPresenceServiceImpl::forgetEndedLocked() {
    if (!hearing()) {
        mPublishMap.clear();
        mSubscriptionMap.clear();
        return;
    }
    const int64_t now = android::uptimeMillis();
    for (auto* kept : {&mPublishMap, &mSubscriptionMap}) {
        std::erase_if(*kept, [&](const auto& entry) {
            return numberedByModule(entry.first) ? !holds(entry.first) : entry.second.until <= now;
        });
    }
    mLookOverAt = std::max(kLeastLookOver, 2 * (mPublishMap.size() + mSubscriptionMap.size()));
}

bool ImsPresenceServiceImpl::closed(uint32_t requestId) const {
    return numberedByModule(requestId) && !holds(requestId);
}

void ImsPresenceServiceImpl::forgetIfClosed(uint32_t requestId, bool refused) {
    if (numberedByModule(requestId) ? closed(requestId) : refused) {
        const std::lock_guard lock(mRememberedLock);
        mPublishMap.erase(requestId);
        mSubscriptionMap.erase(requestId);
    }
}

void ImsPresenceServiceImpl::HandleIpcIndication(RcsIpcIndication* indication) {
    if (!screen(indication) || leftToOwner(*indication) || mListener == nullptr) {
        return;
    }
    const int64_t userData = userDataOf(indication->getRequestId());
    switch (indication->GetIndType()) {
        case IndicationType::kSipResponse:
            handleSipResponse(*indication, userData);
            break;
        case IndicationType::kServiceAvailable:
            handleAvailability(*indication);
            break;
        case IndicationType::kPublishTrigger: {
            const int32_t trigger = mProxy.GetPublishTriggerType(mInstanceId);
            IMS_LOG(kFlow, "%s::HandleIpcIndication received Trigger Type[%d]", kTag, trigger);
            tell(mListener, [&](auto& listener) { return listener.onPublishTrigger(trigger); });
            break;
        }
        case IndicationType::kUnpublishSent:
            tell(mListener, [](auto& listener) { return listener.onUnpublishSent(); });
            break;
        case IndicationType::kRepublishResponse:
            handleRepublishResponse(*indication, userData);
            break;
        default:
            break;
    }
}

int64_t ImsPresenceServiceImpl::userDataOf(uint32_t requestId) {
    const std::lock_guard lock(mRememberedLock);
    for (auto* requests : {&mPublishMap, &mSubscriptionMap}) {
        if (const auto found = requests->find(requestId); found != requests->end()) {
            found->second.until = android::uptimeMillis() + kAnswerWaitMillis;
            return found->second.userData;
        }
    }
    return 0;
}

void ImsPresenceServiceImpl::handleSipResponse(const RcsIpcIndication& indication, int64_t userData) {
    const uint32_t requestId = indication.getRequestId();
    IMS_LOG(kFlow, "%s::HandleIpcIndication::RCS_SIPRESPONSE_IND userData:[%ld] requestId:[%d]", kTag, userData,
            static_cast<int>(requestId));
    if (UCE_IND_SIPRESPONSERECEIVED record; indication.decodeIndicationData(record)) {
        tell(mListener, [&](auto& listener) {
            return listener.onSipResponseReceived(userData, sipResponseOf(record), record.value);
        });
        {
            const std::lock_guard lock(mRememberedLock);
            mPublishMap.erase(requestId);
        }
        // A refused subscription gets no NOTIFY, and one that its NOTIFY ended has had all it waited for.
        forgetIfClosed(requestId, record.sipCode >= uce::kFirstRefusalCode);
    }
}

void ImsPresenceServiceImpl::handleRepublishResponse(const RcsIpcIndication& indication, int64_t userData) {
    const uint32_t requestId = indication.getRequestId();
    IMS_LOG(kFlow, "%s::HandleIpcIndication::RCS_REPUBLISHRESPONSE_IND userData:[%ld] requestId:[%d]", kTag, userData,
            static_cast<int>(requestId));
    if (UCE_IND_SIPRESPONSERECEIVED record; indication.decodeIndicationData(record)) {
        tell(mListener, [&](auto& listener) { return listener.onRepublishResponse(userData, sipResponseOf(record)); });
        constexpr uint16_t kSipOk = 200;
        if (record.sipCode == kSipOk) {
            const std::lock_guard lock(mRememberedLock);
            mPublishMap.erase(requestId);
        }
    }
}

void ImsPresenceServiceImpl::handleAvailability(const RcsIpcIndication& indication) {
    if (UCE_IND_SERVICEAVAILABLE record; indication.decodeIndicationData(record)) {
        const bool available = record.status == UCE_IND_SERVICEAVAILABLE::Status::kAvailable;
        tell(mListener, [&](auto& listener) {
            return listener.onServiceStatus(available ? ServiceStatus::kAvailable : ServiceStatus::kUnavailable);
        });
    }
}
