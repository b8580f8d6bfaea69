// What the root service learns from the modem: its interface version, and for which SIMs the service is up.

#include "imsframework/ModemValues.h"
#include "uce/UceServiceImpl.h"

using uce::HalLevel;
using uceaidlservice::IUceListener;
using uceaidlservice::UceStatusCode;

namespace {

struct Hal {
    HalLevel level;
    const char* logText;
};

// The two older versions are known by their exact text.
Hal halFor(const std::string& version) {
    if (majorVersionOf(version) >= uce::kCurrentModemVersion) {
        return {HalLevel::k2_3, "%s:ProcessRespRequestStatus modem ipc version supports 2.3 HAL"};
    }
    if (version == "4.0") {
        return {HalLevel::k2_2, "%s:ProcessRespRequestStatus modem ipc version supports 2.2 HAL"};
    }
    if (version == "3.0") {
        return {HalLevel::k2_1, "%s:ProcessRespRequestStatus modem ipc version supports 2.1 HAL"};
    }
    return {HalLevel::k2_0, "%s:ProcessRespRequestStatus modem ipc version supports 2.0 HAL"};
}

UceStatusCode statusOf(bool instanceCreated) {
    return instanceCreated ? UceStatusCode::kServiceUp : UceStatusCode::kServiceDown;
}

}  // namespace

void UceServiceImpl::NotifyIpcResponse(RcsIpcResponse* response) {
    const auto self = ref();
    if (self == nullptr) {
        return;
    }
    if (response == nullptr) {
        IMS_LOG(kFlow, "%s:HandleIpcResponse NULL Pointer Passed in Function", kTag);
        return;
    }
    UCE_RESP_GETVERSION record;
    if (response->getClientCmdId() != ClientCmdId::kUceVersion || !response->decodeResponseData(record)) {
        return;
    }
    IMS_LOG(kFlow, "%s:Got Presence version %d", kTag, static_cast<int>(majorVersionOf(record.version)));
    const Hal hal = halFor(record.version);
    IMS_LOG_TEXT(kFlow, hal.logText, kTag);
    mPresenceServices.setHalLevel(hal.level);
    mOptionsServices.setHalLevel(hal.level);
}

void UceServiceImpl::NotifyIpcIndication(RcsIpcIndication* indication) {
    const auto self = ref();
    if (self == nullptr || indication == nullptr) {
        return;
    }
    const uint16_t instance = indication->getInstanceId();
    const std::string iccId = mProxy.GetIccIdFOrInstance(instance);
    IMS_LOG(kMilestone, "UceServiceImpl HandleIpcNotification received indicationType: [%d]",
            static_cast<int>(indication->GetIndType()));
    if (indication->GetIndType() == IndicationType::kNotify) {
        mAnswers->route(*indication, [&] { return mPresenceServices.ofInstance(instance); });
        return;
    }
    if (indication->GetIndType() == IndicationType::kIncomingOptions) {
        mAnswers->route(*indication, [&] { return mOptionsServices.ofInstance(instance); });
        return;
    }

    StatusChange status;
    switch (indication->GetIndType()) {
        case IndicationType::kServiceAvailable:
            status = handleServiceAvailable(*indication);
            break;
        case IndicationType::kLinkLocalStatus:
            status = handleServiceDown(*indication);
            break;
        case IndicationType::kInstanceStatus:
            status = handleInstanceStatus(*indication);
            break;
        case IndicationType::kCardReady:
            IMS_LOG(kFlow, "%s:UceServiceImpl HandleIpcNotification RCS_IPC_ID_CARD_READY_IND inst[%d] received", kTag,
                    instance);
            break;
        default:
            break;
    }
    if (!status || iccId.empty()) {
        return;
    }
    if (const UceListener listener = uceListener(); listener.listener != nullptr) {
        IMS_LOG(kFlow, "%s: uceservicelistener is used for onstatuschange", kTag);
        tellStatus(listener, *status, iccId);
    }
    if (*status == UceStatusCode::kServiceDown) {
        mProxy.RemoveIccIdForInstance(instance);
    }
}

UceServiceImpl::StatusChange UceServiceImpl::handleServiceAvailable(const RcsIpcIndication& indication) {
    const uint16_t instance = indication.getInstanceId();
    IMS_LOG(kFlow, "%s:UceServiceImpl HandleIpcNotification RCS_SERVICEAVAILABLE_IND inst[%d] received", kTag,
            instance);
    UCE_IND_SERVICEAVAILABLE record;
    if (indication.decodeIndicationData(record) && record.enabler <= RCS_SERVICE_ENABLER_TYPE::kOptions &&
        record.status != UCE_IND_SERVICEAVAILABLE::Status::kUnavailable && mProxy.IsSubscriptionActive(instance)) {
        return UceStatusCode::kServiceUp;
    }
    return std::nullopt;
}

UceServiceImpl::StatusChange UceServiceImpl::handleServiceDown(const RcsIpcIndication& indication) {
    const auto& payload = indication.getBufferData();
    if (payload.empty()) {
        return std::nullopt;
    }
    IMS_LOG(kFlow, "UceServiceImpl HandleIpcNotification Uce Service Down[%d]", payload.front());
    if (payload.front() != 0) {
        return UceStatusCode::kFailure;
    }
    notifyStatusDownForActiveSubs();
    return std::nullopt;
}

UceServiceImpl::StatusChange UceServiceImpl::handleInstanceStatus(const RcsIpcIndication& indication) {
    const uint16_t instance = indication.getInstanceId();
    const auto& payload = indication.getBufferData();
    if (payload.empty() || instance >= kInstanceCount) {
        return std::nullopt;
    }
    IMS_LOG(kFlow,
            "%s:UceServiceImpl HandleIpcNotification RCS_IPC_ID_INSTANCE_CREATED_IND inst[%d] received status[%d]",
            kTag, instance, payload.front());
    const bool created = payload.front() != 0;
    mInstanceCreated[instance] = created;
    return statusOf(created);
}

void UceServiceImpl::tellStatus(const UceListener& listener, UceStatusCode status, const std::string& iccId) {
    listener.calls->pass([&] { return listener.listener->onStatusChange({status}, iccId).isOk(); });
}

void UceServiceImpl::notifyStatusDownForActiveSubs() {
    const UceListener listener = uceListener();
    for (eInstanceID2 instance = 0; instance < kInstanceCount; ++instance) {
        const std::string iccId = mProxy.GetIccIdFOrInstance(instance);
        const bool wasCreated = mInstanceCreated[instance].exchange(false);
        if (wasCreated && !iccId.empty() && listener.listener != nullptr) {
            IMS_LOG(kMilestone, "%s: onstatuschange called when service is down", kTag);
            tellStatus(listener, UceStatusCode::kServiceDown, iccId);
            mProxy.RemoveIccIdForInstance(instance);
        }
    }
}

void UceServiceImpl::notifyCurrentStatus() {
    const UceListener listener = uceListener();
    if (listener.listener == nullptr) {
        return;
    }
    constexpr eInstanceID2 kFirstSim = 1;
    for (eInstanceID2 instance = kFirstSim; instance < kInstanceCount; ++instance) {
        const std::string iccId = mProxy.GetIccIdFOrInstance(instance);
        if (!iccId.empty() && (mProxy.IsServiceAvailable(instance, RCS_SERVICE_ENABLER_TYPE::kPresence) ||
                               mProxy.IsServiceAvailable(instance, RCS_SERVICE_ENABLER_TYPE::kOptions))) {
            IMS_LOG(kMilestone, "%s: onstatuschange called when adding ucelistener", kTag);
            tellStatus(listener, statusOf(mInstanceCreated[instance]), iccId);
        }
    }
}
