// What the modem sends to the connection manager, on the delivery thread. Answers are not told apart by instance:
// those of a connection go by its handle, a trigger's to the service that sent it, and the others to every listener
// of every service.

#include <map>

#include "connection/Requests.h"
#include "imscm/ImsCmServiceImpl.h"
#include "imscm/Values.h"
#include "imsframework/ImsLog.h"
#include "imsframework/StatusCodes.h"

using namespace imscm;
using namespace imscmaidlservice;

std::vector<std::shared_ptr<IImsCmServiceListener>> ImsCmServiceImpl::allListeners() const {
    std::vector<std::shared_ptr<Listener>> listeners;
    for (const auto& [handle, service] : services()) {
        for (const auto& [token, listener] : service->m_CmServiceListenerList.entries()) {
            listeners.push_back(listener);
        }
    }
    return listeners;
}

template <typename Call>
void ImsCmServiceImpl::tellListenersOf(ServiceData& service, Call call, const char* failureText, int failureValue) {
    for (const auto& entry : service.m_CmServiceListenerList.entries()) {
        Listener& listener = *entry.second;
        if (service.m_Calls.pass([&] { return !call(listener).isOk(); })) {
            IMS_LOG_TEXT(kDetail, failureText, kTag, failureValue);
        }
    }
}

template <typename Concerns, typename Call>
void ImsCmServiceImpl::tellListeners(Concerns concerns, Call call, const char* failureText, int failureValue) const {
    for (const auto& [handle, service] : services()) {
        if (concerns(*service)) {
            tellListenersOf(*service, call, failureText, failureValue);
        }
    }
}

std::shared_ptr<ImsCMConnectionImpl> ImsCmServiceImpl::findByModemHandle(uint64_t modemHandle) const {
    return connection::findByModemHandle(mConnectionList, modemHandle);
}

std::shared_ptr<ImsCMConnectionImpl> ImsCmServiceImpl::addresseeOf(const RcsIpcIndication& indication) const {
    const int64_t modemHandle = fromUserData(indication.getUserData());
    auto addressee = findByModemHandle(modemHandle);
    if (addressee == nullptr) {
        IMS_LOG(kDetail, "%s - HandleIpcIndication no connection found for handle %ld ", kTag, modemHandle);
    }
    return addressee;
}

void ImsCmServiceImpl::NotifyIpcResponse(RcsIpcResponse* response) {
    const auto self = ref();
    if (self == nullptr) {
        return;
    }
    if (response == nullptr) {
        IMS_LOG(kError, "%s - <API SVC CTX> NotifyIpcResponse Passed response is null", kTag);
        return;
    }
    IMS_LOG(kDetail, "%s - <API SVC CTX> NotifyIpcResponse Passed response [0x%x] and listenerUserData [%x]", kTag,
            logAddress(response), logAddress(response->getUserData()));
    HandleIpcResponse(response);
}

void ImsCmServiceImpl::HandleIpcResponse(RcsIpcResponse* response) {
    const ClientCmdId command = response->getClientCmdId();
    IMS_LOG(kDetail, "%s - HandleIpcResponse Temp handle [%ld] ", kTag, fromUserData(response->getUserData()));
    IMS_LOG(
        kDetail,
        "%s - : <API SVC CTX> HandleIpcResponse Passed response [0x%x] eStatusCode [%d]Request Id [%d]iIPCID [%d]UserData [%x]",
        kTag, logAddress(response), response->getResponseStatus(), static_cast<int>(response->getRequestId()),
        static_cast<int>(command), logAddress(response->getUserData()));
    switch (command) {
        case ClientCmdId::kCreateConnection:
            handleConnectionAnswer(*response);
            break;
        case ClientCmdId::kCloseConnection:
            IMS_LOG(kDetail, "%s::: RCS_CLIENT_CMD_CLOSECONNECTION : SUCCESS :", kTag);
            break;
        case ClientCmdId::kGetConfiguration:
            handleConfigurationAnswer(*response);
            break;
        case ClientCmdId::kTriggerRegistration:
        case ClientCmdId::kTriggerDeregistration:
        case ClientCmdId::kTriggerRegRestoration:
        case ClientCmdId::kTriggerAcsRequest:
            handleTriggerAnswer(*response);
            break;
        case ClientCmdId::kSendMessage:
        case ClientCmdId::kSetStatus:
        case ClientCmdId::kCloseTransaction:
        case ClientCmdId::kCloseAllTransactions:
            ForwardConnectionResponse(response);
            break;
        default:
            break;
    }
}

void ImsCmServiceImpl::handleConnectionAnswer(const RcsIpcResponse& response) {
    uint64_t modemHandle = 0;
    if (!response.decodeResponseData(modemHandle)) {
        return;
    }
    const uint64_t connectionHandle = connection::handleOf(response.getUserData());
    const connection::Request answered =
        connection::answeredRequest(ClientCmdId::kCreateConnection, response.getUserData());
    IMS_LOG(kDetail, "%s - : RCS_CLIENT_CMD_CREATECONNECTION decodeResponseData: Modem Handle [%ld]", kTag,
            static_cast<long>(modemHandle));
    IMS_LOG(kDetail, "%s - : RCS_CLIENT_CMD_CREATECONNECTION decodeResponseData: connectionHandle [%ld]", kTag,
            static_cast<long>(connectionHandle));
    const auto requester = mConnectionList.find(connectionHandle);
    if (requester != nullptr && requester->TriggerConnectionSuccess(answered, modemHandle)) {
        return;
    }
    IMS_LOG(kDetail, "%s::RCS_CLIENT_CMD_CREATECONNECTION Failed", kTag);
    // Awaited still when the connection was closed first, or its wait is over. Any other answer is not the
    // connection's: one that came already, whose modem connection is closed or held by its connection.
    if (mConnectionList.release(connectionHandle, answered)) {
        connection::closeOrphan(*m_pProxy, kTag, modemHandle, static_cast<eInstanceID2>(response.getInstanceId()));
    }
}

void ImsCmServiceImpl::handleConfigurationAnswer(const RcsIpcResponse& response) {
    IMS_LOG(kDetail, "%s - : NotifyIpcResponse : RCS_CLIENT_CMD_GETCONFIGURATION Called", kTag);
    const std::optional<CM_CONFIG_DATA> config = readConfiguration(response);
    if (!config.has_value()) {
        return;
    }
    tellEveryListener(
        [&](Listener& listener) {
            IMS_LOG(kDetail, "%s - : RCS_CLIENT_CMD_GETCONFIGURATION : calling onConfigurationChange listener[%p]",
                    kTag, static_cast<void*>(&listener));
            auto delivered = listener.onConfigurationChange(config->data, clientUserData(response.getUserData()));
            IMS_LOG(kDetail, "%s - : RCS_CLIENT_CMD_GETCONFIGURATION : calling onConfigurationChange one", kTag);
            return delivered;
        },
        "%s:::RCS_CLIENT_CMD_GETCONFIGURATION :FAILED to notify Client");
}

// To the listeners of the service that sent the trigger alone.
void ImsCmServiceImpl::handleTriggerAnswer(const RcsIpcResponse& response) {
    const StatusCode status = ConvertToImsCmStatusCode(response.getResponseStatus());
    const connection::Requester requester = connection::requesterOf(response.getUserData());
    tellListeners([&](const ServiceData& service) { return service.m_Requester == requester; },
                  [&](Listener& listener) {
                      IMS_LOG(kDetail, "%s - : RCS_CLIENT_CMD_TRIGGERREGISTRATION : calling onCommandStatus", kTag);
                      return listener.onCommandStatus(clientUserData(response.getUserData()), status);
                  },
                  "%s::: FAILED to notify Client : iIPCID :[%d]", static_cast<int>(response.getClientCmdId()));
}

void ImsCmServiceImpl::ForwardConnectionResponse(RcsIpcResponse* response) {
    const void* const userData = response->getUserData();
    IMS_LOG(kDetail, "%s - ForwardConnectionResponse Passed UserData %ld ", kTag, fromUserData(userData));

    if (response->getClientCmdId() == ClientCmdId::kSetStatus) {
        if (userData == nullptr) {
            IMS_LOG(kDetail, "%s - ForwardConnectionResponse pConnection is NULL ", kTag);
        } else if (const auto requester = mConnectionList.find(connection::handleOf(userData));
                   requester != nullptr && requester->isAddressedBy(userData)) {
            requester->HandleModemResponse(response);
        }
        return;
    }

    uint64_t modemHandle = 0;
    if (!response->decodeResponseData(modemHandle)) {
        return;
    }
    IMS_LOG(kDetail, "%s - ForwardConnectionResponse Passed Handle %ld", kTag, static_cast<long>(modemHandle));
    if (const auto requester = findByModemHandle(modemHandle)) {
        requester->HandleModemResponse(response);
    } else {
        IMS_LOG(kDetail, "%s - ForwardConnectionResponse no connection found for handle %ld ", kTag,
                fromUserData(userData));
    }
}

void ImsCmServiceImpl::NotifyIpcIndication(RcsIpcIndication* indication) {
    if (const auto self = ref()) {
        HandleIpcIndication(indication);
    }
}

void ImsCmServiceImpl::HandleIpcIndication(RcsIpcIndication* indication) {
    if (indication == nullptr) {
        IMS_LOG(kDetail, "%s - :HandleIpcIndication NULL Pointer Passed in Function", kTag);
        return;
    }
    IMS_LOG(
        kDetail,
        "%s - <API SVC CTX> HandleIpcIndication Passed indicationeIndicationType [0x%x]Request Id [%d]iIPCID [%d]UserData [%x]instanceId [%d]",
        kTag, static_cast<unsigned>(indication->GetIndType()), static_cast<int>(indication->getRequestId()),
        static_cast<int>(indication->getClientCmdId()), logAddress(indication->getUserData()),
        indication->getInstanceId());
    switch (indication->GetIndType()) {
        case IndicationType::kConfigurationChange:
            handleConfigurationChange(*indication);
            break;
        case IndicationType::kAcsConnectionStatus:
            handleAcsConnectionStatus(*indication);
            break;
        case IndicationType::kAcsError:
            handleAcsError(*indication);
            break;
        case IndicationType::kConnectionEvent:
            handleConnectionEvent(*indication);
            break;
        case IndicationType::kIncomingMessage:
            handleIncomingMessage(*indication);
            break;
        case IndicationType::kLinkLocalStatus:
            handleLinkLocalStatus(*indication);
            break;
        case IndicationType::kInstanceStatus:
            handleInstanceStatus(*indication);
            break;
        default:
            break;
    }
}

void ImsCmServiceImpl::handleConfigurationChange(const RcsIpcIndication& indication) {
    IMS_LOG(kDetail, "%s::RCS_IPC_ID_CONFIGURATION_CHANGE_IND Start", kTag);
    const std::optional<CM_CONFIG_DATA> config = readConfiguration(indication);
    if (!config.has_value()) {
        return;
    }
    tellEveryListener(
        [&](Listener& listener) {
            return listener.onConfigurationChange(config->data, clientUserData(indication.getUserData()));
        },
        "%s:::RCS_CLIENT_CMD_GETCONFIGURATION:FAILED to notify Client");
    IMS_LOG(kDetail, "%s::RCS_IPC_ID_CONFIGURATION_CHANGE_IND End", kTag);
}

void ImsCmServiceImpl::handleAcsConnectionStatus(const RcsIpcIndication& indication) {
    IMS_LOG(kDetail, "%s::RCS_ACSCONNECTIONSTATUS_IND Start", kTag);
    RCS_IPC_ACS_CONNECTION_STATUS acs;
    if (!indication.decodeIndicationData(acs)) {
        return;
    }
    tellEveryListener(
        [&](Listener& listener) {
            return listener.onAcsConnectionStatusChange(acs.status, clientUserData(indication.getUserData()));
        },
        "%s:::RCS_CLIENT_CMD_GETCONFIGURATION :FAILED to notify Client");
}

void ImsCmServiceImpl::handleAcsError(const RcsIpcIndication& indication) {
    IMS_LOG(kDetail, "%s::RCS_ACSERRORRESPONCE_IND Start", kTag);
    m_AcsErrorReceived = true;
    CM_ACS_ERROR_RESPONSE error;
    if (!indication.decodeIndicationData(error)) {
        return;
    }
    tellEveryListener(
        [&](Listener& listener) {
            return listener.onAcsErrorResponse({error.code, error.reason});
        },
        "%s:::RCS_CLIENT_ACS_ERROR_RESPONSE :FAILED to notify Client");
}

void ImsCmServiceImpl::handleConnectionEvent(const RcsIpcIndication& indication) {
    IMS_LOG(kDetail, "%s::RCS_IPC_ID_CONNECTION_EVENT_IND Start", kTag);
    IMS_LOG(kDetail, "%s - <API SVC CTX> RCS_IPC_ID_CONNECTION_EVENT_IND Passed Modem Handle UserData [%ld]", kTag,
            fromUserData(indication.getUserData()));
    const auto addressee = addresseeOf(indication);
    RCS_IPC_CONNECTION_EVENT event;
    if (addressee != nullptr && indication.decodeforConnectionEvent(event)) {
        IMS_LOG(kDetail, "%s decodeIndicationData ConnectionEvent [0x%x]", kTag, event.event);
        addressee->HandleModemConnectionEventIndication(event);
    }
    IMS_LOG(kDetail, "%s::RCS_IPC_ID_CONNECTION_EVENT_IND End", kTag);
}

void ImsCmServiceImpl::handleIncomingMessage(const RcsIpcIndication& indication) {
    IMS_LOG(kDetail, "%s::RCS_INCOMINGMESSAGE_IND Start", kTag);
    IMS_LOG(kDetail, "%s - <API SVC CTX> RCS_INCOMINGMESSAGE_IND Passed UserData [%ld]", kTag,
            fromUserData(indication.getUserData()));
    const auto addressee = addresseeOf(indication);
    CM_INCOMING_MESSAGE message;
    if (addressee != nullptr && indication.decodeIndicationData(message)) {
        addressee->HandleModemIncomingMessageIndication(message);
    }
    IMS_LOG(kDetail, "%s::RCS_INCOMINGMESSAGE_IND End", kTag);
}

// The loss of the link ends every connection, but the services stay open.
void ImsCmServiceImpl::handleLinkLocalStatus(const RcsIpcIndication& indication) {
    if (!connection::reportsLinkDown(indication)) {
        return;
    }
    IMS_LOG(kFlow, "%s:HandleIpcIndication CM Service Down[%d]", kTag, indication.getBufferData().front());
    // What existed when the link went ends with it at once, since a listener that hears of it may open a connection.
    // The connections stay in the table under the handles that their clients hold, until those close them or their
    // service ends, so that no later connection gets one of those handles. With the link, the waits for answers end:
    // an answer that still comes closes what it made.
    std::map<uint64_t, uint64_t> modemHandles;  // of the connections that it ends, by their handles
    const Connections lost = mConnectionList.lapseAll([&](uint64_t handle, ImsCMConnectionImpl& connection) {
        auto link = connection.modemLink().lose();
        if (!link.has_value()) {
            return connection::HandleTable<ImsCMConnectionImpl>::KeptFor{};  // an earlier loss ended it
        }
        modemHandles.emplace(handle, link->modemHandle);
        return link->awaited;
    });
    // The old modem's handles are closed before any listener hears of the loss: a restarted modem may give one of
    // them to a connection that a listener opens then, which a later close would end. Those of a service whose close
    // has begun meanwhile too, since no one else closes them now.
    for (const auto& [handle, modemHandle] : modemHandles) {
        if (modemHandle != 0) {
            const auto& connection = lost.at(handle);
            sendCloseConnectionRequest(connection, modemHandle, connection->m_InstanceId);
        }
    }
    for (const auto& [serviceHandle, service] : services()) {
        tellListenersOf(
            *service,
            [&](Listener& listener) {
                IMS_LOG(kDetail, "%s: RCS_LINK_LOCAL_STATUS_IND: V2_1 calling onStatusChange", kTag);
                return listener.onStatusChange(kServiceDown);
            },
            "%s:RCS_LINK_LOCAL_STATUS_IND:FAILED to notify Client");
        Connections ended;
        for (const auto& [handle, modemHandle] : modemHandles) {
            if (const auto& connection = lost.at(handle); belongsTo(serviceHandle)(*connection)) {
                ended.emplace(handle, connection);
            }
        }
        // Closed with the modem above.
        endConnections(serviceHandle, ended,
                       [](uint64_t /*handle*/, const std::shared_ptr<ImsCMConnectionImpl>& /*connection*/) {});
    }
    IMS_LOG(kDetail, "%s: RCS_LINK_LOCAL_STATUS_IND: done with 2_0, break", kTag);
}

void ImsCmServiceImpl::handleInstanceStatus(const RcsIpcIndication& indication) {
    const auto& payload = indication.getBufferData();
    if (payload.empty()) {
        return;
    }
    const eInstanceID2 instance = indication.getInstanceId();
    const ServiceMap open = services();
    IMS_LOG(kDetail, "%s:HandleIpcIndication RCS_INSTANCE_STATUS_IND statusData[x%x]", kTag,
            logAddress(payload.data()));
    IMS_LOG(kFlow, "%s:HandleIpcIndication RCS_INSTANCE_STATUS_IND inst[%d] received status[%d]", kTag,
            static_cast<int>(instance), payload.front());
    IMS_LOG(kMilestone, "%s - <API SVC CTX> RCS_INSTANCE_STATUS_IND m_ServiceHandleList size %d ", kTag,
            static_cast<int>(open.size()));
    for (const auto& [handle, service] : open) {
        if (service->m_ModemInstId == instance) {
            tellListenersOf(
                *service,
                [&](Listener& listener) {
                    IMS_LOG(kDetail, "%s: RCS_INSTANCE_STATUS_IND: V2_0 calling onStatusChange", kTag);
                    return listener.onStatusChange(payload.front() != 0 ? kServiceUp : kServiceDown);
                },
                "%s:RCS_INSTANCE_STATUS_IND:FAILED to notify Client");
        }
    }
}
