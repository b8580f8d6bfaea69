#include "uce/OptionsServiceImpl.h"

#include "imsframework/ClientText.h"
#include "imsframework/ModemValues.h"
#include "imsframework/StatusCodes.h"
#include "uce/ClientInput.h"

using uce::reply;
using uce::sentOrFailed;
using uceaidlservice::OptionsCapabilityInfo;
using uceaidlservice::OptionsCmdId;
using uceaidlservice::UceStatus;
using uceaidlservice::UceStatusCode;

namespace {

constexpr const char* kTag = "OptionServiceImpl";

constexpr int16_t kSipOk = 200;
constexpr int16_t kLastSipCode = 699;

OptionsCapabilityInfo toAidl(const OptionsCapWrapper& caps) {
    OptionsCapabilityInfo info{.sdp = caps.sdp};
    caps.capabilities.get(info.capInfo);
    return info;
}

std::optional<OptionsCmdId> clientCommandOf(ClientCmdId modemCommand) {
    switch (modemCommand) {
        case ClientCmdId::kNone:
        case ClientCmdId::kOptionsStatus:
        case ClientCmdId::kGetMyCdInfo:
            return OptionsCmdId::kGetCapabilityInfo;
        case ClientCmdId::kSetMyCdInfo:
            return OptionsCmdId::kSetCapabilityInfo;
        case ClientCmdId::kRequestContactCdInfo:
            return OptionsCmdId::kGetContactCapability;
        case ClientCmdId::kRequestContactListCdInfo:
            return OptionsCmdId::kGetContactListCapability;
        case ClientCmdId::kIncomingOptionResponse:
            return OptionsCmdId::kResponseIncomingOptions;
        default:
            return std::nullopt;
    }
}

// Puts the client's own status line in place of the 200 "OK" in `answer`, if it is that of a final response.
bool useClientStatus(int16_t code, const std::string& phrase, const std::string& header,
                     RCS_IPC_CDSTATUSUPATE& answer) {
    if (code < kSipOk || code > kLastSipCode) {
        return true;
    }
    if (code != kSipOk) {
        answer.sipCode = static_cast<uint16_t>(code);
        answer.reasonPhrase = {};
    }
    return uce::lendUnlessEmpty(phrase, answer.reasonPhrase) && uce::lendUnlessEmpty(header, answer.reasonHeader);
}

// Whether a client's answer to an incoming OPTIONS may go out as it stands.
bool fitsAnswer(const std::string& phrase, const std::string& header, const OptionsCapabilityInfo& capInfo) {
    return client::fits(client::Field::kReasonPhrase, phrase, kTag) &&
           client::fits(client::Field::kHeader, header, kTag) &&
           client::fits(client::Field::kDocument, capInfo.sdp, kTag) && uce::acceptsCapabilities(capInfo.capInfo, kTag);
}

}  // namespace

OptionsServiceImpl::OptionsServiceImpl(unsigned int instanceId, RcsProxy& proxy, DaemonBase* loop)
    : OptionsServiceImpl(instanceId, proxy, loop, nullptr) {}

OptionsServiceImpl::OptionsServiceImpl(unsigned int instanceId, RcsProxy& proxy, DaemonBase* loop,
                                       std::shared_ptr<uce::AnswerBook> answers)
    : SimService(kTag, instanceId, proxy, loop, std::move(answers)) {
    mProxy.AddListener(this);
}

OptionsServiceImpl::~OptionsServiceImpl() {
    leaveProxy();
}

// Listeners

ndk::ScopedAStatus OptionsServiceImpl::addListener(int64_t serviceHandle, const std::shared_ptr<Listener>& listener,
                                                   int64_t clientHandle, UceStatus* status) {
    if (refusesCall(__func__) || !holdListenerPlace(listener)) {
        return reply(status, UceStatusCode::kFailure);
    }
    postKeepingAlive(ref(), std::make_shared<OptionsServiceEvent>(serviceHandle, clientHandle,
                                                                  OptionsServiceEvent::Type::kAdd, listener));
    return reply(status, UceStatusCode::kSuccess);
}

ndk::ScopedAStatus OptionsServiceImpl::removeListener(int64_t serviceHandle, int64_t clientHandle, UceStatus* status) {
    if (refusesCall(__func__)) {
        return reply(status, UceStatusCode::kFailure);
    }
    postKeepingAlive(
        ref(), std::make_shared<OptionsServiceEvent>(serviceHandle, clientHandle, OptionsServiceEvent::Type::kRemove));
    return reply(status, UceStatusCode::kSuccess);
}

void OptionsServiceImpl::handleEvent(std::shared_ptr<ImsEvent> event) {
    handleListenerEvent(eventAs<OptionsServiceEvent>(event), [this](const auto& added) {
        addlistener(added.serviceHandle, added.listener, added.clientHandle,
                    static_cast<int>(uce::ListenerOrigin::kAdded));
    });
}

void OptionsServiceImpl::addlistener(int64_t serviceHandle, const std::shared_ptr<Listener>& listener,
                                     int64_t clientHandle, int fromCreate) {
    IMS_LOG(kFlow, "%s::Options::addListener End", kTag);
    enterListener(clientHandle, listener, static_cast<uce::ListenerOrigin>(fromCreate));
    if (static_cast<uce::ListenerOrigin>(fromCreate) == uce::ListenerOrigin::kFromCreate) {
        TriggerServiceCreatedCb(serviceHandle);
    }
}

void OptionsServiceImpl::TriggerServiceCreatedCb(int64_t serviceHandle) {
    const bool available = mProxy.IsServiceAvailable(mInstanceId, RCS_SERVICE_ENABLER_TYPE::kOptions);
    IMS_LOG(kFlow, "%s::Options::TriggerServiceCreatedCb Start", kTag);
    const auto created = [&](Listener& listener) {
        IMS_LOG(kFlow, "%s::Options::TriggerServiceCreatedCb onoptionscreated is called", kTag);
        return listener.onOptionsCreated(serviceHandle);
    };
    if (!available) {
        mlistnerlist.forEach(created);
        return;
    }
    mlistnerlist.forEach(created, [](Listener& listener) {
        IMS_LOG(kFlow, "%s::Options::TriggerServiceCreatedCb serviceavailable is true", kTag);
        return listener.onServiceAvailable(UceStatusCode::kSuccess);
    });
}

// Requests

ndk::ScopedAStatus OptionsServiceImpl::getCapabilityInfo(int64_t /*serviceHandle*/, int64_t userData,
                                                         UceStatus* status) {
    if (refusesCall(__func__)) {
        return reply(status, UceStatusCode::kFailure);
    }
    return reply(status,
                 sentOrFailed(post({}, [&](RcsIpcRequest& request) { request.GetMyCdInfo(toUserData(userData)); })));
}

ndk::ScopedAStatus OptionsServiceImpl::getContactCapability(int64_t /*serviceHandle*/, const std::string& contactUri,
                                                            int64_t userData, UceStatus* status) {
    if (refusesCall(__func__) || !uce::acceptsUri(contactUri, kTag)) {
        return reply(status, UceStatusCode::kFailure);
    }
    return reply(status, sentOrFailed(post({uce::Awaited::Kind::kResults, 1}, [&](RcsIpcRequest& request) {
                     request.RequestContactCdInfo(contactUri.c_str(), toUserData(userData));
                 })));
}

ndk::ScopedAStatus OptionsServiceImpl::getContactListCapability(int64_t /*serviceHandle*/,
                                                                const std::vector<std::string>& contactUris,
                                                                int64_t userData, UceStatus* status) {
    if (refusesCall(__func__) || !uce::acceptsUris(contactUris, kTag)) {
        return reply(status, UceStatusCode::kFailure);
    }
    std::vector<const char*> uris;
    for (const std::string& uri : contactUris) {
        if (!uri.empty()) {
            uris.push_back(uri.c_str());
        }
    }
    // A result comes for each contact.
    const uce::Awaited results{uce::Awaited::Kind::kResults, static_cast<uint32_t>(uris.size())};
    return reply(status, sentOrFailed(post(results, [&](RcsIpcRequest& request) {
                     request.RequestContactListCdInfo(uris.data(), uris.size(), toUserData(userData));
                 })));
}

ndk::ScopedAStatus OptionsServiceImpl::setCapabilityInfo(int64_t serviceHandle,
                                                         const uceaidlservice::CapabilityInfo& capInfo,
                                                         int64_t userData, UceStatus* status) {
    if (refusesCall(__func__)) {
        return reply(status, UceStatusCode::kFailure);
    }
    if (!hasCurrentHal()) {
        return reply(status, UceStatusCode::kNotSupported);
    }
    if (!uce::acceptsCapabilities(capInfo, kTag)) {
        return reply(status, UceStatusCode::kFailure);
    }
    *status = setCapabilityInfoInternal(serviceHandle, CapabilityWrapper(capInfo), userData);
    return ndk::ScopedAStatus::ok();
}

UceStatus OptionsServiceImpl::setCapabilityInfoInternal(int64_t /*serviceHandle*/, const CapabilityWrapper& caps,
                                                        int64_t userData) {
    IMS_LOG(kFlow, "setCapabilityInfoInternal ::SetMyCdInfo CapMask[%u]", caps.getCapabilityMask());
    RCS_IPC_CDINFO record;
    if (!FillMyCdInfo(caps, record)) {
        return {UceStatusCode::kFailure};
    }
    IMS_LOG(kFlow, "%s::setCapabilityInfo start", kTag);
    return {sentOrFailed(post({}, [&](RcsIpcRequest& request) { request.SetMyCdInfo(record, toUserData(userData)); }))};
}

bool OptionsServiceImpl::FillMyCdInfo(const CapabilityWrapper& caps, RCS_IPC_CDINFO& record) {
    IMS_LOG(kFlow, "OptionsServiceImpl::FillMyCdInfo CapMask[%u]", caps.getCapabilityMask());
    return uce::packCapabilities(caps, record);
}

ndk::ScopedAStatus OptionsServiceImpl::responseIncomingOptions(
    int64_t serviceHandle, int32_t tId, char16_t sipResponseCode, const std::string& reasonPhrase,
    const std::string& reasonHeader, const OptionsCapabilityInfo& capInfo, int8_t isContactBL, UceStatus* status) {
    if (refusesCall(__func__)) {
        return reply(status, UceStatusCode::kFailure);
    }
    if (!hasCurrentHal()) {
        return reply(status, UceStatusCode::kNotSupported);
    }
    if (!fitsAnswer(reasonPhrase, reasonHeader, capInfo)) {
        return reply(status, UceStatusCode::kFailure);
    }
    const OptionsCapWrapper caps(capInfo.sdp, CapabilityWrapper(capInfo.capInfo));
    *status = responseIncomingOptionsInternal(serviceHandle, tId, static_cast<int16_t>(sipResponseCode), reasonPhrase,
                                              reasonHeader, caps, isContactBL);
    return ndk::ScopedAStatus::ok();
}

UceStatus OptionsServiceImpl::responseIncomingOptionsInternal(int64_t /*serviceHandle*/, int32_t tId,
                                                              int16_t sipResponseCode, const std::string& reasonPhrase,
                                                              const std::string& reasonHeader,
                                                              const OptionsCapWrapper& caps, int8_t isContactBL) {
    IMS_LOG(kFlow, "%s::responseIncomingOptionsInternal tid[%d], resp-code[%d]", kTag, tId, sipResponseCode);
    RCS_IPC_CDSTATUSUPATE answer;
    // Only an answer that can go out takes the OPTIONS' one answer.
    if (!FillIncomingOptionsResp(caps, answer) ||
        !useClientStatus(sipResponseCode, reasonPhrase, reasonHeader, answer) ||
        !claimOptionsAnswer(static_cast<uint32_t>(tId))) {
        return {UceStatusCode::kFailure};
    }
    return {sentOrFailed(
        post({}, [&](RcsIpcRequest& request) { request.IncomingOptionResponse(tId, &answer, isContactBL != 0); }))};
}

bool OptionsServiceImpl::FillIncomingOptionsResp(const OptionsCapWrapper& caps, RCS_IPC_CDSTATUSUPATE& record) {
    uce::answerOk(record);
    IMS_LOG(kFlow, " OptionsServiceImpl::IncomingOptionResponse CapMask[%u]", caps.capabilities.getCapabilityMask());
    if (!uce::packCapabilities(caps.capabilities, record) || !uce::lendUnlessEmpty(caps.sdp, record.sdp)) {
        return false;
    }
    if (!caps.sdp.empty()) {
        IMS_LOG(kDetail, " OptionsServiceImpl::IncomingOptionResponse spd size[%d]", record.sdp.length);
        IMS_LOG(kDetail, " OptionsServiceImpl::IncomingOptionResponse spd size[%s]", record.sdp.text);
    }
    return true;
}

// Messages from the modem

void OptionsServiceImpl::NotifyIpcResponse(RcsIpcResponse* response) {
    if (const auto self = ref()) {
        HandleIpcResponse(response);
    }
}

void OptionsServiceImpl::NotifyIpcIndication(RcsIpcIndication* indication) {
    if (const auto self = ref()) {
        HandleIpcIndication(indication);
    }
}

void OptionsServiceImpl::HandleIpcResponse(RcsIpcResponse* response) {
    if (!accept(response, mPresenceVersion)) {
        return;
    }
    const ClientCmdId modemCommand = response->getClientCmdId();
    if (modemCommand == ClientCmdId::kUceVersion) {
        if (const auto version = decodeVersion(*response)) {
            IMS_LOG(kFlow, "%s::Got presence version %d", kTag, static_cast<int>(*version));
            adoptVersion(*version);
        }
        return;
    }
    const auto command = clientCommandOf(modemCommand);
    if (!command) {
        IMS_LOG(kFlow, "RcsProxy::ProcessRespRequestStatus doesnot match Option cmdID so return");
        return;
    }
    OptionsCmdStatusWrapper result{*command, ConvertToUceStatusCode(response->getResponseStatus()),
                                   fromUserData(response->getUserData())};
    if (RCS_IPC_CDINFO own; modemCommand == ClientCmdId::kGetMyCdInfo && response->decodeResponseData(own)) {
        result.caps.capabilities = uce::unpackCapabilities(own.capabilityMask, own.extensions);
    }
    notifyListenersCmdStatus(result);
}

void OptionsServiceImpl::notifyListenersCmdStatus(const OptionsCmdStatusWrapper& result) {
    const uceaidlservice::OptionsCmdStatus status{result.cmdId, result.status, result.userData, toAidl(result.caps)};
    mlistnerlist.forEach([&](Listener& listener) { return listener.onCmdStatus(status); });
}

void OptionsServiceImpl::HandleIpcIndication(RcsIpcIndication* indication) {
    if (indication == nullptr || leftToOwner(*indication) || !accept(indication, mPresenceVersion)) {
        return;
    }
    switch (indication->GetIndType()) {
        case IndicationType::kServiceAvailable:
            handleAvailability(*indication);
            break;
        case IndicationType::kCdStatusUpdate:
            handleCapabilityResult(*indication);
            break;
        default:
            break;
    }
}

void OptionsServiceImpl::handleCapabilityResult(const RcsIpcIndication& indication) {
    UCE_IND_CDSTATUSUPATE result;
    if (!indication.decodeIndicationData(result)) {
        return;
    }
    IMS_LOG(kFlow, "cdUpdate.pURI [%s]", result.uri.c_str());
    const OptionsCapabilityInfo info = toAidl(OptionsCapWrapper(result.capabilities));
    IMS_LOG(kFlow, "RCS_CDSTATUSUPDATE_IND 001");
    uceaidlservice::OptionsSipResponse response{.cmdId = static_cast<int32_t>(indication.getClientCmdId()),
                                                .requestId = static_cast<int32_t>(indication.getRequestId()),
                                                .sipResponseCode = result.sipCode};
    IMS_LOG(kFlow, "RCS_CDSTATUSUPDATE_IND 002");
    response.reasonPhrase = result.reasonPhrase;
    response.reasonHeader = result.reasonHeader;
    IMS_LOG(kFlow, "RCS_CDSTATUSUPDATE_IND 003");
    mlistnerlist.forEach(
        [&](Listener& listener) { return listener.onSipResponseReceived(result.uri, response, info); });
}

bool OptionsServiceImpl::reportIncomingOptions(RcsIpcIndication& indication) {
    return accept(&indication, mPresenceVersion) && handleIncomingOptionsIndication(indication);
}

bool OptionsServiceImpl::handleIncomingOptionsIndication(const RcsIpcIndication& indication) {
    UCE_IND_INCOMINGOPTIONS incoming;
    if (!indication.decodeIndicationData(incoming)) {
        return false;
    }
    IMS_LOG(kFlow, "handleIncomingOptionsIndication tid[%d]", static_cast<int>(incoming.transactionId));
    const OptionsCapabilityInfo info = toAidl(OptionsCapWrapper(incoming.capabilities));
    const auto tId = static_cast<int32_t>(incoming.transactionId);
    return mlistnerlist.forEach(
               [&](Listener& listener) { return listener.onIncomingOptions(incoming.uri, info, tId); }) != 0;
}

bool OptionsServiceImpl::answerIncomingOptions(RcsIpcIndication& indication) {
    UCE_IND_INCOMINGOPTIONS incoming;
    if (!accept(&indication, mPresenceVersion) || !indication.decodeIndicationData(incoming)) {
        return false;
    }
    // Only a client knows what this device can do, so the answer given in its place claims nothing.
    RCS_IPC_CDSTATUSUPATE answer;
    FillIncomingOptionsResp(OptionsCapWrapper(), answer);
    return post({}, [&](RcsIpcRequest& request) {
        request.IncomingOptionResponse(incoming.transactionId, &answer, /*contactBlocked=*/false);
    });
}
