#include "uce/PresenceServiceImpl.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "imsframework/ClientText.h"
#include "imsframework/ModemValues.h"
#include "imsframework/StatusCodes.h"
#include "uce/ClientInput.h"
#include "uce/ModemRecords.h"

using uce::reply;
using uce::sentOrFailed;
using uceaidlservice::PresCmdId;
using uceaidlservice::PresPublishTriggerType;
using uceaidlservice::PresServiceInfo;
using uceaidlservice::UceStatus;
using uceaidlservice::UceStatusCode;

namespace {

constexpr const char* kTag = "PresServiceImpl: ";
constexpr uce::Awaited kSubscription{uce::Awaited::Kind::kSubscription};

// The feature tag and the texts that describe its service go out whole, each in a field of its own, and the number
// in 16 bits.
bool acceptsServiceInfo(const std::string& featureTag, const PresServiceInfo& info) {
    const std::array texts{&featureTag, &info.firstText, &info.secondText, &info.thirdText};
    return std::ranges::all_of(
               texts, [](const std::string* text) { return client::fits(client::Field::kFeatureTag, *text, kTag); }) &&
           client::inRange(info.value, 0, UINT16_MAX, "a service's number", kTag);
}

}  // namespace

PresenceServiceImpl::PresenceServiceImpl(unsigned int instanceId, RcsProxy& proxy, DaemonBase* loop)
    : PresenceServiceImpl(instanceId, proxy, loop, nullptr) {}

PresenceServiceImpl::PresenceServiceImpl(unsigned int instanceId, RcsProxy& proxy, DaemonBase* loop,
                                         std::shared_ptr<uce::AnswerBook> answers)
    : SimService(kTag, instanceId, proxy, loop, std::move(answers)) {
    IMS_LOG(kFlow, "%s::[%x] Instance Ctor", kTag, logAddress(this));
    mProxy.AddListener(this);
}

PresenceServiceImpl::~PresenceServiceImpl() {
    IMS_LOG(kMilestone, "%s dtor of presenceserviceimpl", kTag);
    leaveProxy();
}

// Listeners

ndk::ScopedAStatus PresenceServiceImpl::addListener(int64_t serviceHandle, const std::shared_ptr<Listener>& listener,
                                                    int64_t clientHandle, UceStatus* status) {
    if (refusesCall(__func__) || !holdListenerPlace(listener)) {
        return reply(status, UceStatusCode::kFailure);
    }
    postKeepingAlive(ref(), std::make_shared<PresServiceEvents>(serviceHandle, clientHandle,
                                                                PresServiceEvents::Type::kAdd, listener));
    return reply(status, UceStatusCode::kSuccess);
}

// Unlike the other calls, this one leaves `status` as the caller gave it, but for a refusal.
ndk::ScopedAStatus PresenceServiceImpl::removeListener(int64_t serviceHandle, int64_t clientHandle, UceStatus* status) {
    if (refusesCall(__func__)) {
        return reply(status, UceStatusCode::kFailure);
    }
    postKeepingAlive(
        ref(), std::make_shared<PresServiceEvents>(serviceHandle, clientHandle, PresServiceEvents::Type::kRemove));
    return ndk::ScopedAStatus::ok();
}

void PresenceServiceImpl::handleEvent(std::shared_ptr<ImsEvent> event) {
    handleListenerEvent(eventAs<PresServiceEvents>(event), [this](const auto& added) {
        addListener(added.serviceHandle, added.listener, added.clientHandle,
                    static_cast<int>(uce::ListenerOrigin::kAdded));
    });
}

void PresenceServiceImpl::addListener(int64_t serviceHandle, const std::shared_ptr<Listener>& listener,
                                      int64_t clientHandle, int fromCreate) {
    IMS_LOG(kFlow, "%s::Presence::addListener start, %x", kTag, logAddress(listener.get()));
    enterListener(clientHandle, listener, static_cast<uce::ListenerOrigin>(fromCreate));
    if (static_cast<uce::ListenerOrigin>(fromCreate) == uce::ListenerOrigin::kFromCreate) {
        TriggerServiceCreatedCb(serviceHandle);
    }
    if (mProxy.IsServiceAvailable(mInstanceId, RCS_SERVICE_ENABLER_TYPE::kPresence)) {
        notifyListenersServiceAvailable(UceStatusCode::kSuccess);
        const PresPublishTriggerType trigger = mapToHidlUceTriggerType(mProxy.GetPublishTriggerType(mInstanceId));
        IMS_LOG(kFlow, "%s::Presence::addListener_2_3 Trigger Type[%d]", kTag, static_cast<int>(trigger));
        if (trigger != PresPublishTriggerType::kNone) {
            notifyListenersOnPublishTrigger(trigger);
        }
    }
    IMS_LOG(kFlow, "%s::Presence::addListener End", kTag);
}

void PresenceServiceImpl::TriggerServiceCreatedCb(int64_t serviceHandle) {
    IMS_LOG(kFlow, "%s::Presence::TriggerServiceCreatedCb Start", kTag);
    mlistnerlist.forEach([&](Listener& listener) { return listener.onPresenceCreated(serviceHandle); });
}

void PresenceServiceImpl::notifyListenersCmdStatus(const uceaidlservice::PresCmdStatus& status) {
    mlistnerlist.forEach([&](Listener& listener) { return listener.onCmdStatus(status); });
}

void PresenceServiceImpl::notifyListenersOnPublishTrigger(PresPublishTriggerType trigger) {
    mlistnerlist.forEach([&](Listener& listener) { return listener.onPublishTrigger(trigger); });
}

void PresenceServiceImpl::notifyListenersOnSipResponseReceived(const uceaidlservice::PresSipResponse& response) {
    mlistnerlist.forEach([&](Listener& listener) { return listener.onSipResponseReceived(response); });
}

void PresenceServiceImpl::notifyListenersOnUnpublishSent() {
    mlistnerlist.forEach([](Listener& listener) { return listener.onUnpublishSent(); });
}

// Requests

ndk::ScopedAStatus PresenceServiceImpl::getContactCapability(int64_t /*serviceHandle*/, const std::string& contactUri,
                                                             int64_t userData, UceStatus* status) {
    if (refusesCall(__func__) || !uce::acceptsUri(contactUri, kTag)) {
        return reply(status, UceStatusCode::kFailure);
    }
    IMS_LOG(kFlow, "%s::getContactCapability start", kTag);
    const bool sent =
        post(kSubscription, [&](RcsIpcRequest& request) { request.GetContactCap(contactUri, toUserData(userData)); });
    IMS_LOG(kFlow, "%s::getContactCapability done with switching context", kTag);
    IMS_LOG(kFlow, "%s::getContactCapability End", kTag);
    return reply(status, sentOrFailed(sent));
}

ndk::ScopedAStatus PresenceServiceImpl::getContactListCapability(int64_t /*serviceHandle*/,
                                                                 const std::vector<std::string>& contactUris,
                                                                 int64_t userData, UceStatus* status) {
    if (refusesCall(__func__) || !uce::acceptsUris(contactUris, kTag)) {
        return reply(status, UceStatusCode::kFailure);
    }
    IMS_LOG(kFlow, "%s::getContactListCapability start", kTag);
    return reply(status, sentOrFailed(post(kSubscription, [&](RcsIpcRequest& request) {
                     request.GetContactListCap(contactUris, toUserData(userData));
                 })));
}

ndk::ScopedAStatus PresenceServiceImpl::publishCapability(int64_t serviceHandle,
                                                          const uceaidlservice::PresenceCapabilityInfo& info,
                                                          int64_t userData, UceStatus* status) {
    if (refusesCall(__func__)) {
        return reply(status, UceStatusCode::kFailure);
    }
    if (!hasCurrentHal()) {
        return reply(status, UceStatusCode::kNotSupported);
    }
    if (!uce::acceptsUriOrNone(info.contactUri, kTag) || !uce::acceptsCapabilities(info.capInfo, kTag)) {
        return reply(status, UceStatusCode::kFailure);
    }
    IMS_LOG(kFlow, "%s::publishCapability_2_3", kTag);
    PresCapWrapper caps;
    caps.contactUri = info.contactUri;
    caps.capabilities = CapabilityWrapper(info.capInfo);
    if (caps.capabilities.has(uce::kMmtelCallComposer)) {
        IMS_LOG(kFlow, "%s::mmtelCallComposerSupported", kTag);
    }
    if (caps.capabilities.has(uce::kStandaloneChatbot)) {
        IMS_LOG(kFlow, "%s::standaloneChatbotSupported supported", kTag);
    }
    *status = publishCapabilityInternal(serviceHandle, caps, userData);
    return ndk::ScopedAStatus::ok();
}

UceStatus PresenceServiceImpl::publishCapabilityInternal(int64_t /*serviceHandle*/, const PresCapWrapper& caps,
                                                         int64_t userData) {
    IMS_LOG(kFlow, "%s::publishCapability internal", kTag);
    RCS_IPC_PUBLISHMYCAP record;
    if (!FillPublishMyCapInfo(caps, record)) {
        return {UceStatusCode::kFailure};
    }
    IMS_LOG(kFlow, "%s::publishCapabilityInternal: CapMask[%u]", kTag, record.capabilityMask);
    IMS_LOG(kMilestone, "%s::publishCapabilityInternal: CapabilityMask[%u]", kTag, record.capabilityMask);
    return {sentOrFailed(post({uce::Awaited::Kind::kPublication},
                              [&](RcsIpcRequest& request) { request.PublishMyCap(record, toUserData(userData)); }))};
}

bool PresenceServiceImpl::FillPublishMyCapInfo(const PresCapWrapper& caps, RCS_IPC_PUBLISHMYCAP& record) {
    return uce::packPublication(caps, record);
}

ndk::ScopedAStatus PresenceServiceImpl::reEnableService(int64_t /*serviceHandle*/, int64_t userData,
                                                        UceStatus* status) {
    if (refusesCall(__func__)) {
        return reply(status, UceStatusCode::kFailure);
    }
    return reply(
        status, sentOrFailed(post({}, [&](RcsIpcRequest& request) { request.ReenableService(toUserData(userData)); })));
}

ndk::ScopedAStatus PresenceServiceImpl::setNewFeatureTag(int64_t /*serviceHandle*/,
                                                         const uceaidlservice::FeatureDesc& featureDesc,
                                                         const PresServiceInfo& info, int64_t userData,
                                                         UceStatus* status) {
    if (refusesCall(__func__)) {
        return reply(status, UceStatusCode::kFailure);
    }
    if (!hasCurrentHal()) {
        return reply(status, UceStatusCode::kNotSupported);
    }
    if (!acceptsServiceInfo(featureDesc.featureTag, info)) {
        return reply(status, UceStatusCode::kFailure);
    }
    RCS_IPC_PRES_SERVICE_INFO record;
    if (!FillPresServiceInfo(featureDesc.featureTag, info, record)) {
        return reply(status, UceStatusCode::kFailure);
    }
    return reply(status, sentOrFailed(post({}, [&](RcsIpcRequest& request) {
                     request.SetNewFeatureTag(&record, toUserData(userData));
                 })));
}

bool PresenceServiceImpl::FillPresServiceInfo(const std::string& featureTag, const PresServiceInfo& info,
                                              RCS_IPC_PRES_SERVICE_INFO& record) {
    record.value = static_cast<uint16_t>(info.value);
    return uce::lendUnlessEmpty(featureTag, record.featureTag) &&
           uce::lendUnlessEmpty(info.firstText, record.firstText) &&
           uce::lendUnlessEmpty(info.secondText, record.secondText) &&
           uce::lendUnlessEmpty(info.thirdText, record.thirdText);
}

// Messages from the modem

void PresenceServiceImpl::NotifyIpcResponse(RcsIpcResponse* response) {
    if (const auto self = ref()) {
        HandleIpcResponse(response);
    }
}

void PresenceServiceImpl::NotifyIpcIndication(RcsIpcIndication* indication) {
    if (const auto self = ref()) {
        HandleIpcIndication(indication);
    }
}

void PresenceServiceImpl::HandleIpcResponse(RcsIpcResponse* response) {
    IMS_LOG(kFlow, "%s::Presence::HandleIpcResponse", kTag);
    if (!accept(response, mPresenceVersion)) {
        return;
    }
    if (response->getClientCmdId() == ClientCmdId::kUceVersion) {
        IMS_LOG(kFlow, "%s::Got Presence version", kTag);
        if (const auto version = decodeVersion(*response)) {
            IMS_LOG(kFlow, "%s::Got Presence version %d", kTag, static_cast<int>(*version));
            adoptVersion(*version);
        }
        return;
    }
    const PresCmdId command = GetPresenceClientCommandID(uce::codeOf(response->getClientCmdId()));
    if (command == PresCmdId::kUnknown) {
        IMS_LOG(kFlow, "RcsProxy::ProcessRespRequestStatus IPCID does not match any Presence cmdId");
        return;
    }
    notifyListenersCmdStatus({command, ConvertToUceStatusCode(response->getResponseStatus()),
                              fromUserData(response->getUserData()), static_cast<int32_t>(response->getRequestId())});
}

void PresenceServiceImpl::HandleIpcIndication(RcsIpcIndication* indication) {
    if (indication == nullptr || leftToOwner(*indication) || !accept(indication, mPresenceVersion)) {
        return;
    }
    switch (indication->GetIndType()) {
        case IndicationType::kSipResponse:
            handleSipResponse(*indication);
            break;
        case IndicationType::kServiceAvailable:
            handleAvailability(*indication);
            break;
        case IndicationType::kPublishTrigger:
            if (const auto trigger = indication->decodeForPublishTrigger()) {
                notifyListenersOnPublishTrigger(mapToHidlUceTriggerType(*trigger));
            }
            break;
        case IndicationType::kUnpublishSent:
            notifyListenersOnUnpublishSent();
            break;
        default:
            break;
    }
}

void PresenceServiceImpl::handleSipResponse(const RcsIpcIndication& indication) {
    IMS_LOG(kFlow, "%s::Presence::RCS_SIPRESPONSE_IND received", kTag);
    if (UCE_IND_SIPRESPONSERECEIVED record; indication.decodeIndicationData(record)) {
        notifyListenersOnSipResponseReceived(
            {.cmdId = GetPresenceClientCommandID(uce::codeOf(indication.getClientCmdId())),
             .requestId = static_cast<int32_t>(indication.getRequestId()),
             .sipResponseCode = record.sipCode,
             .reasonPhrase = record.reasonPhrase});
    }
}

PresCmdId PresenceServiceImpl::GetPresenceClientCommandID(unsigned short modemCmd) {
    switch (static_cast<ClientCmdId>(modemCmd)) {
        case ClientCmdId::kPublishMyCap:
            return PresCmdId::kPublishCapability;
        case ClientCmdId::kReenableService:
            return PresCmdId::kReEnableService;
        case ClientCmdId::kGetContactCap:
            return PresCmdId::kGetContactCapability;
        case ClientCmdId::kGetContactListCap:
            return PresCmdId::kGetContactListCapability;
        case ClientCmdId::kSetNewFeatureTag:
            return PresCmdId::kSetNewFeatureTag;
        default:
            return PresCmdId::kUnknown;
    }
}

PresPublishTriggerType PresenceServiceImpl::mapToHidlUceTriggerType(int32_t modemTrigger) {
    // The clients' numbering is one ahead of the modem's for these two.
    constexpr int32_t kFirstShifted = 9;
    constexpr int32_t kLastShifted = 10;
    const bool shifted = modemTrigger >= kFirstShifted && modemTrigger <= kLastShifted;
    return static_cast<PresPublishTriggerType>(shifted ? modemTrigger + 1 : modemTrigger);
}
