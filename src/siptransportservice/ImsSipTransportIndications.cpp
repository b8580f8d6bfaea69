// What the modem reports to the transport service of its own accord.

#include <algorithm>
#include <cstdint>

#include "connection/ConfigLists.h"
#include "imsframework/ImsLog.h"
#include "imsframework/ModemValues.h"
#include "siptransportservice/ImsSipTransportServiceImpl.h"

using namespace rcssipaidlservice;

namespace {

// The first byte of a link-local or instance status.
constexpr unsigned char kStatusDown = 0;

}  // namespace

void ImsSipTransportServiceImpl::NotifyIpcIndication(RcsIpcIndication* indication) {
    if (const auto self = ref()) {
        HandleIpcIndication(indication);
    }
}

void ImsSipTransportServiceImpl::HandleIpcIndication(RcsIpcIndication* indication) {
    if (indication == nullptr) {
        IMS_LOG(kDetail, "%s - :HandleIpcIndication NULL Pointer Passed in Function", kTag);
        return;
    }
    indication->halVersion = mCmVersion;
    const IndicationType type = indication->GetIndType();
    IMS_LOG(
        kDetail,
        "%s - <API SVC CTX> HandleIpcIndication Passed indicationeIndicationType [0x%x]Request Id [%d]iIPCID [%d]UserData [%x]instanceId [%d]",
        kTag, static_cast<unsigned>(type), indication->getRequestId(), static_cast<int>(indication->getClientCmdId()),
        logAddress(indication->getUserData()), indication->getInstanceId());
    if (type != IndicationType::kLinkLocalStatus && indication->getInstanceId() != mSlot) {
        IMS_LOG(kMilestone, "%s : IpcIndication not for this sub", kTag);
        return;
    }

    switch (type) {
        case IndicationType::kConfigurationChange:
            onConfigurationChange(*indication);
            break;
        case IndicationType::kConnectionEvent:
            onConnectionEvent(*indication);
            break;
        case IndicationType::kIncomingMessage:
            onIncomingMessage(*indication);
            break;
        case IndicationType::kLinkLocalStatus:
            onLinkLocalStatus(*indication);
            break;
        case IndicationType::kInstanceStatus:
            onInstanceStatus(*indication);
            break;
        case IndicationType::kCardReady:
            onCardReady();
            break;
        case IndicationType::kRegistrationState:
            onRegistrationState(*indication);
            break;
        default:
            break;
    }
}

void ImsSipTransportServiceImpl::FillUserConfigData(const RCS_IPC_USER_CONFIG_COPY* user, ConfigData* config) {
    config->userConfig = connection::userConfigList<KeyValuePairStringType>(*user);
    for (const auto& [key, value] : config->userConfig) {
        if (key != 0) {  // the last entry is a blank
            IMS_LOG(kDebug, "%s - userConfigKey key: %d , value: %s ", kTag, key, value.c_str());
        }
    }
}

void ImsSipTransportServiceImpl::FillDeviceConfigData(const RCS_IPC_DEVICE_CONFIG_COPY* device, ConfigData* config) {
    config->deviceConfig =
        connection::deviceConfigList<KeyValuePairStringType>(*device, connection::DeviceKeys::kUpTo2019);
    IMS_LOG(kFlow, "%s - size of deviceconfigkeys %ld ", kTag, static_cast<long>(config->deviceConfig.size()));
    for (const auto& [key, value] : config->deviceConfig) {
        IMS_LOG(kDebug, "%s - deviceConfigKey key: %d , value: %s ", kTag, key, value.c_str());
    }
}

void ImsSipTransportServiceImpl::onConfigurationChange(const RcsIpcIndication& indication) {
    IMS_LOG(kDetail, "%s::RCS_IPC_ID_CONFIGURATION_CHANGE_IND Start", kTag);
    RCS_IPC_GET_CONFIGURATION_COPY change;
    if (!indication.decodeIndicationData(change)) {
        return;
    }
    ConfigData config;
    if (change.type == RCS_IPC_GET_CONFIGURATION_COPY::Type::kUser) {
        IMS_LOG(kDetail, "%s - : RCS_CONFIGURATIONCHANGE_IND: RCS_CONFIG_TYPE_USER", kTag);
        const auto* const user = indication.getUserConfigData();
        if (user == nullptr) {
            return;
        }
        FillUserConfigData(user, &config);
    } else if (change.type == RCS_IPC_GET_CONFIGURATION_COPY::Type::kDevice) {
        IMS_LOG(kDetail, "%s - : RCS_CONFIGURATIONCHANGE_IND: RCS_CONFIG_TYPE_DEVICE", kTag);
        const auto* const device = indication.getDeviceConfigData();
        if (device == nullptr) {
            return;
        }
        FillDeviceConfigData(device, &config);
    } else {
        IMS_LOG(kDetail, "%s - RCS_CONFIGURATIONCHANGE_IND: RCS_CONFIG_TYPE_AUTO; hence returning", kTag);
        return;
    }
    if (!mTransportListener->onConfigurationChange(config).isOk()) {
        IMS_LOG(kDetail, "%s:::RCS_CONFIGURATIONCHANGE_IND: FAILED to notify Client", kTag);
    }
}

void ImsSipTransportServiceImpl::onConnectionEvent(const RcsIpcIndication& indication) {
    const int64_t modemHandle = fromUserData(indication.getUserData());
    IMS_LOG(kDetail, "%s::RCS_IPC_ID_CONNECTION_EVENT_IND Start", kTag);
    IMS_LOG(kDetail, "%s - <API SVC CTX> RCS_IPC_ID_CONNECTION_EVENT_IND Passed Modem Handle UserData [%ld]", kTag,
            static_cast<long>(modemHandle));
    const Connection connection = findByModemHandle(modemHandle);
    RCS_IPC_CONNECTION_EVENT event;
    if (connection != nullptr && indication.decodeIndicationData(event)) {
        const int version = static_cast<int>(std::min<uint32_t>(mCmVersion, INT32_MAX));  // no wrap to "old"
        connection->HandleModemConnectionEventIndication(event, version);
    }
}

void ImsSipTransportServiceImpl::onIncomingMessage(const RcsIpcIndication& indication) {
    const int64_t modemHandle = fromUserData(indication.getUserData());
    IMS_LOG(kDetail, "%s::RCS_INCOMINGMESSAGE_IND Start", kTag);
    IMS_LOG(kDetail, "%s - <API SVC CTX> RCS_INCOMINGMESSAGE_IND Passed UserData [%ld]", kTag,
            static_cast<long>(modemHandle));
    const Connection connection = findByModemHandle(modemHandle);
    if (connection == nullptr) {
        IMS_LOG(kDetail, "%s - HandleIpcIndication no connection found for handle %ld ", kTag,
                static_cast<long>(modemHandle));
    } else if (CM_INCOMING_MESSAGE message; indication.decodeIndicationData(message)) {
        connection->HandleModemIncomingMessageIndication(message);
    }
    IMS_LOG(kDetail, "%s::RCS_INCOMINGMESSAGE_IND End", kTag);
}

// The connections stay in the table, for their clients to close, but with the link they lose what the modem held
// for them: a modem that comes back gives their handles to new connections.
void ImsSipTransportServiceImpl::onLinkLocalStatus(const RcsIpcIndication& indication) {
    const auto& payload = indication.getBufferData();
    if (payload.empty()) {
        return;
    }
    IMS_LOG(kDetail, "%s:HandleIpcIndication RCS_LINK_LOCAL_STATUS_IND received status[%d]", kTag, payload.front());
    if (payload.front() != kStatusDown) {
        return;
    }
    // With the link, the waits for answers end: the handles of closed connections are free, and an answer that still
    // comes closes what it made.
    for (const auto& [handle, connection] : mConnectionList.lapseAll(connection::loseLink<ImsSipConnectionImpl>)) {
        connection->endDialogs();
        IMS_LOG(kDetail, "%s :HandleIpcIndicationposting onDestroyed because RCS_LINK_LOCAL_STATUS_IND received", kTag);
        connection->reportDestruction(ReasonCode::kUnspecified);
    }
    if (!mTransportListener->onStatusChange(ServiceStatus::kGone).isOk()) {
        IMS_LOG(kDetail, "%s::RCS_LINK_LOCAL_STATUS_IND failure: FAILED to notify Client", kTag);
    }
}

void ImsSipTransportServiceImpl::onInstanceStatus(const RcsIpcIndication& indication) {
    const auto& payload = indication.getBufferData();
    IMS_LOG(kDetail, "%s:HandleIpcIndication RCS_INSTANCE_STATUS_IND statusData[x%x]", kTag,
            logAddress(payload.data()));
    if (payload.empty()) {
        return;
    }
    IMS_LOG(kFlow, "%s:HandleIpcIndication RCS_INSTANCE_STATUS_IND inst[%d] received status[%d]", kTag, mSlot,
            payload.front());
    if (payload.front() == kStatusDown && !mTransportListener->onStatusChange(ServiceStatus::kGone).isOk()) {
        IMS_LOG(kDetail, "%s::RCS_IPC_ID_INSTANCE_DESTROYED_IND: FAILED to notify Client", kTag);
    }
}

void ImsSipTransportServiceImpl::onCardReady() {
    if (!mTransportListener->onStatusChange(ServiceStatus::kAvailable).isOk()) {
        IMS_LOG(kDetail, "%s::RCS_IPC_ID_CARD_READY_IND: FAILED to notify Client", kTag);
    }
}

void ImsSipTransportServiceImpl::onRegistrationState(const RcsIpcIndication& indication) {
    RegistrationState state;
    if (!indication.decodeIndicationData(state)) {
        return;
    }
    if (state.status == RegistrationState::Status::kRegistered) {
        for (const auto& [handle, connection] : mConnectionList.entries()) {
            connection->HandleTevoRegisteredInd(state.associatedUris);
        }
    } else if (state.status == RegistrationState::Status::kNotRegistered) {
        IMS_LOG(kMilestone, "%s : IpcIndication TEVO_STATUS_NOT_REGISTERED_V01 received", kTag);
        for (const auto& [handle, connection] : mConnectionList.entries()) {
            connection->HandleTevoNotRegisteredInd(state.sipCode, state.reasonPhrase);
        }
    }
}
