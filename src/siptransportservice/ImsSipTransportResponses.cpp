// The modem's answers to the requests of the transport service and its connections.

#include "connection/Requests.h"
#include "imsframework/ImsLog.h"
#include "imsframework/ModemValues.h"
#include "siptransportservice/ImsSipTransportServiceImpl.h"

using namespace rcssipaidlservice;

SipTransportStatusCode ImsSipTransportServiceImpl::processModemStatusCode(uint16_t status) {
    return ImsSipConnectionImpl::ConvertToSipTransportStatusCode(status);
}

void ImsSipTransportServiceImpl::NotifyIpcResponse(RcsIpcResponse* response) {
    const auto self = ref();
    if (self == nullptr) {
        if (response != nullptr) {
            settleWhileGoing(*response);
        }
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

void ImsSipTransportServiceImpl::HandleIpcResponse(RcsIpcResponse* response) {
    response->halVersion = mCmVersion;
    if (response->getInstanceId() != mSlot) {
        IMS_LOG(kMilestone, "%s : IpcResponse not for this sub", kTag);
        return;
    }
    IMS_LOG(kDetail, "%s:HandleIpcResponse Temp handle [%ld] ", kTag,
            static_cast<long>(connection::handleOf(response->getUserData())));
    IMS_LOG(kDetail,
            "%s:HandleIpcResponse Passed response [0x%x] eStatusCode [%d]Request Id [%d]iIPCID [%d]UserData [%x]", kTag,
            logAddress(response), response->getResponseStatus(), response->getRequestId(),
            static_cast<int>(response->getClientCmdId()), logAddress(response->getUserData()));

    switch (response->getClientCmdId()) {
        case ClientCmdId::kVerifyFeatureTags:
            onFeatureTagsVerified(*response);
            break;
        case ClientCmdId::kCreateConnection:
            onConnectionAnswered(*response);
            break;
        case ClientCmdId::kCloseConnection:
            IMS_LOG(kDetail, "%s::: RCS_CLIENT_CMD_CLOSECONNECTION : SUCCESS :", kTag);
            break;
        case ClientCmdId::kTriggerRegistration:
        case ClientCmdId::kTriggerDeregistration:
        case ClientCmdId::kTriggerRegRestoration:
            onTriggerAnswered(response);
            break;
        case ClientCmdId::kSendMessage:
        case ClientCmdId::kCloseTransaction:
        case ClientCmdId::kCloseAllTransactions:
            ForwardConnectionResponse(response);
            break;
        case ClientCmdId::kCmVersion:
            onVersion(*response);
            break;
        default:  // kSetStatus too: clients expect no callback for it
            break;
    }
}

// Once its destruction has begun, the service tells nobody anything; but an answer that a connection awaits still
// counts, or no one would close the modem's connection that it makes. A connection that the destructor is still to
// close takes it in; for one that it has closed, the handle is freed and the modem's connection closed here.
void ImsSipTransportServiceImpl::settleWhileGoing(const RcsIpcResponse& response) {
    const ClientCmdId command = response.getClientCmdId();
    if (response.getInstanceId() != mSlot ||
        (command != ClientCmdId::kVerifyFeatureTags && command != ClientCmdId::kCreateConnection)) {
        return;
    }
    uint64_t modemHandle = 0;  // none, after a verification: no creation request goes now
    if (command == ClientCmdId::kCreateConnection && !response.decodeResponseData(modemHandle)) {
        return;
    }
    const uint64_t handle = connection::handleOf(response.getUserData());
    const connection::Request answered = connection::answeredRequest(command, response.getUserData());
    const Connection connection = mConnectionList.find(handle);
    if (connection != nullptr && connection->modemLink().answer(answered, modemHandle)) {
        return;
    }
    if (mConnectionList.release(handle, answered)) {
        connection::closeOrphan(*mProxy, kTag, modemHandle, mSlot);
    }
}

void ImsSipTransportServiceImpl::onFeatureTagsVerified(const RcsIpcResponse& response) {
    std::string unsupported;
    if (response.decodeResponseData(unsupported)) {
        IMS_LOG(kDetail, "%s: HandleIpcResponse - RCS_CLIENT_CMD_VERIFYFEATURETAGS UnsupportedFt [%s]", kTag,
                unsupported.c_str());
        processConnectionRequest(connection::handleOf(response.getUserData()),
                                 connection::answeredRequest(ClientCmdId::kVerifyFeatureTags, response.getUserData()),
                                 unsupported);
    }
}

void ImsSipTransportServiceImpl::processConnectionRequest(uint64_t handle, const connection::Request& answered,
                                                          const std::string& unsupported) {
    IMS_LOG(kDetail, "%s - processConnectionRequest connectionHandle[%llu]  unsupportedFts[%s]", kTag,
            static_cast<unsigned long long>(handle), unsupported.c_str());
    // Kept for this answer when the connection was closed first; no creation request goes then. An answer to an
    // earlier request that named the handle is not the connection's, and frees nothing.
    const auto freeIfKept = [&] { mConnectionList.release(handle, answered); };
    const Connection connection = mConnectionList.find(handle);
    if (connection == nullptr || !connection->modemLink().awaits(answered)) {
        freeIfKept();
        return;
    }
    IMS_LOG(kDetail, "%s - processConnectionRequest connection found", kTag);
    const std::string supported = connection->generateSupportedFtStringFromDeniedList(unsupported);
    if (supported.empty()) {
        // No creation request goes, so this answer is the last one that names the handle.
        if (connection->modemLink().answer(answered, 0)) {
            connection->reportCreation(StatusCode::kFailure, ImsSipConnectionImpl::refusalOf(unsupported));
        } else {
            freeIfKept();
        }
        return;
    }
    const auto number = connection->modemLink().askNext(answered, ClientCmdId::kCreateConnection);
    if (!number.has_value()) {
        freeIfKept();
        return;
    }
    IMS_LOG(kFlow, "%s::CREATE_CONNECTION start", kTag);
    connection::postRequest(*mProxy, connection::addressedTo(mSlot, &RcsIpcRequest::CreateConnection),
                            supported.c_str(), connection::handleUserData(handle, *number), mSlot);
}

void ImsSipTransportServiceImpl::onConnectionAnswered(const RcsIpcResponse& response) {
    uint64_t modemHandle = 0;
    if (!response.decodeResponseData(modemHandle)) {
        return;
    }
    const uint64_t handle = connection::handleOf(response.getUserData());
    const connection::Request answered =
        connection::answeredRequest(ClientCmdId::kCreateConnection, response.getUserData());
    IMS_LOG(kDetail, "%s - : RCS_CLIENT_CMD_CREATECONNECTION decodeResponseData: Modem Handle [%ld]", kTag,
            static_cast<long>(modemHandle));
    IMS_LOG(kDetail, "%s - : RCS_CLIENT_CMD_CREATECONNECTION decodeResponseData: connectionHandle [%ld]", kTag,
            static_cast<long>(handle));
    const Connection connection = mConnectionList.find(handle);
    if (connection != nullptr &&
        (response.getResponseStatus() == kModemSuccess ? connection->TriggerConnectionSuccess(answered, modemHandle)
                                                       : connection->TriggerConnectionFailure(answered, modemHandle))) {
        return;
    }
    IMS_LOG(kDetail, "%s::RCS_CLIENT_CMD_CREATECONNECTION Failed", kTag);
    // Kept for this answer when the connection was closed first. Any other answer is not the connection's, and the
    // modem's connection that it names may be one that a connection holds. The slot's other services hear it too.
    if (mConnectionList.release(handle, answered)) {
        connection::closeOrphan(*mProxy, kTag, modemHandle, mSlot);
    }
}

void ImsSipTransportServiceImpl::onTriggerAnswered(RcsIpcResponse* response) {
    if (connection::requesterOf(response->getUserData()) != mRequester) {
        return;  // another service of the slot asked
    }
    const ClientCmdId trigger = response->getClientCmdId();
    if (trigger == ClientCmdId::kTriggerRegistration && response->getResponseStatus() == kModemSuccess) {
        for (const auto& [handle, connection] : mConnectionList.entries()) {
            connection->HandleModemResponse(response);
        }
    }
    const int32_t userData = clientUserData(response->getUserData());
    IMS_LOG(kFlow, "%s :: TriggerReg onCommandStatusCalled with userdata : %d", kTag, userData);
    if (!mTransportListener->onCommandStatus(processModemStatusCode(response->getResponseStatus()), userData).isOk()) {
        IMS_LOG(kDetail, "%s::: FAILED to notify Client : iIPCID :[%d]", kTag, static_cast<int>(trigger));
    }
}

void ImsSipTransportServiceImpl::ForwardConnectionResponse(RcsIpcResponse* response) {
    IMS_LOG(kDetail, "%s - ForwardConnectionResponse Passed UserData %ld ", kTag,
            static_cast<long>(fromUserData(response->getUserData())));
    uint64_t modemHandle = 0;
    if (!response->decodeResponseData(modemHandle)) {
        return;
    }
    IMS_LOG(kFlow, "%s - ForwardConnectionResponse Passed Handle %ld", kTag, static_cast<long>(modemHandle));
    if (const Connection connection = findByModemHandle(modemHandle)) {
        connection->HandleModemResponse(response);
    } else {
        IMS_LOG(kError, "%s - ForwardConnectionResponse no connection found for handle %ld ", kTag,
                static_cast<long>(modemHandle));
    }
}

void ImsSipTransportServiceImpl::onVersion(const RcsIpcResponse& response) {
    IMS_LOG(kFlow, "%s::HandleIpcResponse got CM version", kTag);
    std::string version;
    if (response.decodeResponseData(version)) {
        mCmVersion = majorVersionOf(version);
        IMS_LOG(kFlow, "%s::Got CM version %d", kTag, mCmVersion);
    }
}
