// What the connection manager asks of the modem: connections, triggers and the configuration.

#include <utility>

#include "connection/ClientFields.h"
#include "connection/Requests.h"
#include "imscm/ImsCmServiceImpl.h"
#include "imscm/Values.h"
#include "imsframework/ClientText.h"
#include "imsframework/ImsLog.h"

using namespace imscm;
using namespace imscmaidlservice;
using ndk::ScopedAStatus;

ScopedAStatus ImsCmServiceImpl::createConnection(int64_t serviceHandle,
                                                 const std::shared_ptr<IImsCMConnectionListener>& listener,
                                                 const std::string& featureTag, ConnectionInfo* info) {
    *info = {};
    if (!client::fits(client::Field::kFeatureTag, featureTag, kTag)) {
        return ScopedAStatus::ok();
    }
    if (listener == nullptr) {
        IMS_LOG(kDetail, "%s - <API SVC CTX> createConnection NULL cmConnListener", kTag);
        return ScopedAStatus::ok();
    }
    // Held to the end: a service that closed in between would leave this connection open for good.
    const std::lock_guard lock(m_ServiceLock);
    const auto service = m_ServiceHandleList.find(serviceHandle);
    if (service == m_ServiceHandleList.end()) {
        IMS_LOG(kDetail, "%s - <API SVC CTX> createConnection invalid Service handl[%llu]", kTag,
                logHandle(serviceHandle));
        return ScopedAStatus::ok();
    }
    const eInstanceID2 instance = service->second->m_ModemInstId;
    const uid_t client = service->second->m_Client;
    mConnectionList.expire();  // so that the connections whose creation answers are no longer awaited count no more
    connection::Charge charge = m_ConnectionShares.take(client);
    if (charge == nullptr) {
        IMS_LOG(kError, "%s - <API SVC CTX> createConnection client[%d] holds its %d connections", kTag,
                static_cast<int>(client), static_cast<int>(kConnectionsPerClient));
        return ScopedAStatus::ok();
    }

    const auto created = ndk::SharedRefBase::make<ImsCMConnectionImpl>(instance, *m_pProxy);
    created->m_Charge = std::move(charge);
    created->m_FeatureTag = featureTag;
    created->m_ServiceHandle = serviceHandle;
    const auto token = static_cast<int64_t>(created->setConnectionListener(listener));
    if (featureTag.empty()) {
        IMS_LOG(kDetail, "%s - <API SVC CTX> IMSCM_CreateConnection NULL featureTag", kTag);
    } else {
        IMS_LOG(kDetail, "%s - <API SVC CTX> IMSCM_CreateConnection printing feature tag %s ", kTag,
                featureTag.c_str());
    }
    IMS_LOG(kDetail, "%s::CM_IMSCONNECTIONMANAGER_CREATE_CONNECTION start", kTag);
    IMS_LOG(kDetail, "%s Connection Handle %x", kTag, logAddress(created.get()));

    const auto handle = static_cast<int64_t>(mConnectionList.addMade([&](uint64_t freeHandle) {
        created->m_Handle = freeHandle;
        return created;
    }));
    if (handle == connection::kNoHandle) {
        IMS_LOG(kError, "%s - <API SVC CTX> createConnection no free connection handle", kTag);
        return ScopedAStatus::ok();
    }
    // Unless a guessed handle closed it already. The number tells its answer from those of a connection that had
    // the handle before.
    if (const auto number = created->modemLink().ask(ClientCmdId::kCreateConnection)) {
        connection::postRequest(*m_pProxy, connection::addressedTo(instance, &RcsIpcRequest::CreateConnection),
                                featureTag.c_str(), connection::handleUserData(handle, *number), instance);
    }

    IMS_LOG(kDetail, "%s - <API SVC CTX> createConnection connectionHandle[%ld]", kTag, handle);
    IMS_LOG(kDetail, "%s - <API SVC CTX> createConnection listenerToken[%ld]", kTag, token);
    *info = {created, handle, token};
    IMS_LOG(kDetail, "%s::CM_IMSCONNECTIONMANAGER_CREATE_CONNECTION end ", kTag);
    return ScopedAStatus::ok();
}

ScopedAStatus ImsCmServiceImpl::closeConnection(int64_t serviceHandle, int64_t connectionHandle, StatusCode* status) {
    IMS_LOG(kDetail, "%s:: CM_IMSCONNECTIONMANAGER_CLOSE_CONNECTION start connection[%ld]", kTag, connectionHandle);
    const eInstanceID2 instance = getModemInstId(serviceHandle);
    if (instance == kUnknownInstance) {
        IMS_LOG(kDetail, "%s - <API SVC CTX> closeConnection invalid Service handl[%llu]", kTag,
                logHandle(serviceHandle));
        return fail(status);
    }
    // Connection handles are easy to guess, so one counts only together with its own service. One that the loss of
    // the link ended is closed already: its handle, which its client gives back now, is free from here on.
    bool ended = false;
    const auto closed = mConnectionList.take(
        connectionHandle,
        [&](const ImsCMConnectionImpl& candidate) {
            ended = candidate.modemLink().lost();
            return belongsTo(serviceHandle)(candidate);
        },
        letGoCharged);
    if (closed == nullptr || ended) {
        IMS_LOG(kDetail, "%s - <API SVC CTX> closeConnection invalid Connection handl[%llu]", kTag,
                logHandle(connectionHandle));
        return fail(status);
    }
    closeWithModem(closed, instance);
    closed->endCalls();
    IMS_LOG(kDetail, "%s - <API SVC CTX> IMSConnection_Close Returning to the Caller", kTag);
    return succeed(status);
}

void ImsCmServiceImpl::closeAllConnections(uint64_t serviceHandle) {
    endConnections(serviceHandle, mConnectionList.takeAll(belongsTo(serviceHandle), letGoCharged),
                   [&](uint64_t /*handle*/, const std::shared_ptr<ImsCMConnectionImpl>& closed) {
                       closeWithModem(closed, closed->m_InstanceId);
                   });
}

void ImsCmServiceImpl::endConnections(uint64_t serviceHandle, const Connections& ended, const CloseModem& closeModem) {
    const size_t connectionCount = mConnectionList.size() + ended.size();  // with those that have left it
    if (connectionCount == 0) {
        return;
    }
    IMS_LOG(kDetail, "%s - <API SVC CTX> IMSCM_CloseService_CloseAllConnections mConnectionList.size[%d]", kTag,
            static_cast<int>(connectionCount));
    for (const auto& [handle, closed] : ended) {
        closed->m_ConnListenerList.closeTable();
        IMS_LOG(kDetail,
                "%s - <API SVC CTX> IMSCM_CloseService service handle[%llu] remove conn[%p] connectionhandle[%ld]",
                kTag, logHandle(serviceHandle), static_cast<void*>(closed.get()), static_cast<long>(handle));
        closeModem(handle, closed);
        closed->endCalls();
    }
}

std::optional<connection::Awaited> ImsCmServiceImpl::letGoCharged(ImsCMConnectionImpl& connection) {
    std::optional<connection::Awaited> awaited = connection::letGo(connection);
    if (awaited.has_value()) {
        awaited->charge = std::move(connection.m_Charge);
    }
    connection.m_Charge.reset();
    return awaited;
}

void ImsCmServiceImpl::closeWithModem(const std::shared_ptr<ImsCMConnectionImpl>& connection, eInstanceID2 instance) {
    connection::closeWithModem(
        connection->modemLink(), kTag,
        "%s - <API SVC CTX> connection[%p] has no modem handle yet, closing it on the answer", connection.get(),
        [&](uint64_t modemHandle) { sendCloseConnectionRequest(connection, modemHandle, instance); });
}

void ImsCmServiceImpl::sendCloseConnectionRequest(const std::shared_ptr<ImsCMConnectionImpl>& connection,
                                                  uint64_t modemHandle, eInstanceID2 instance) {
    IMS_LOG(kDetail, "%s::CM_IMSCONNECTIONMANAGER_CLOSE_CONNECTION start", kTag);
    IMS_LOG(kDetail, "%s Connection Handle returned %llu", kTag, logHandle(modemHandle));
    connection::postRequest(*m_pProxy, &RcsIpcRequest::CloseConnection, modemHandle, connection.get(), instance);
}

std::shared_ptr<ServiceData> ImsCmServiceImpl::triggeringService(uint64_t serviceHandle,
                                                                 const char* unknownText) const {
    auto service = findService(serviceHandle);
    if (service == nullptr) {
        IMS_LOG_TEXT(kDetail, unknownText, kTag, logHandle(serviceHandle));
    }
    return service;
}

ScopedAStatus ImsCmServiceImpl::getConfiguration(int64_t serviceHandle, ConfigType type, int32_t userData,
                                                 StatusCode* status) {
    if (!fitsOneByte(static_cast<int32_t>(type), "a configuration type", kTag)) {
        return fail(status);
    }
    const eInstanceID2 instance = getModemInstId(serviceHandle);
    if (instance == kUnknownInstance) {
        IMS_LOG(kDetail, "%s - <API SVC CTX> getConfiguration invalid Service handl[%llu]", kTag,
                logHandle(serviceHandle));
        return fail(status);
    }
    IMS_LOG(kDetail, "%s::CM_IMSCONNECTIONMANAGER_GET_CONFIGURATION start", kTag);
    connection::postRequest(*m_pProxy, &RcsIpcRequest::GetConfiguration, static_cast<uint8_t>(type),
                            toUserData(userData), instance);
    IMS_LOG(kDetail, "%s - <API SVC CTX> IMSCM_GetConfiguration Returning to the Caller", kTag);
    return succeed(status);
}

ScopedAStatus ImsCmServiceImpl::triggerACSRequest(int64_t serviceHandle, AutoconfigTriggerReason reason,
                                                  int32_t userData, StatusCode* status) {
    if (!fitsOneByte(static_cast<int32_t>(reason), "an auto-configuration reason", kTag)) {
        return fail(status);
    }
    const auto service =
        triggeringService(serviceHandle, "%s - <API SVC CTX> IMSCM_TriggerACSRequest invalid service handle[%llu]");
    if (service == nullptr) {
        return fail(status);
    }
    const eInstanceID2 instance = service->m_ModemInstId;
    void* const requestData = connection::requestUserData(service->m_Requester, userData);
    IMS_LOG(kDetail, "%s::CM_IMSCONNECTIONMANAGER_TRIGGER_ACS_REQUEST start", kTag);
    connection::postRequest(*m_pProxy, &RcsIpcRequest::TriggerACSRequest, static_cast<uint8_t>(reason), requestData,
                            instance);
    IMS_LOG(kDetail, "%s - <API SVC CTX> IMSCM_TriggerACSRequest Returning to the Caller", kTag);
    return succeed(status);
}

ScopedAStatus ImsCmServiceImpl::triggerDeRegistration(int64_t serviceHandle, int32_t userData, StatusCode* status) {
    const auto service =
        triggeringService(serviceHandle, "%s - <API SVC CTX> triggerDeRegistration invalid Service handl[%llu]");
    if (service == nullptr) {
        return fail(status);
    }
    const eInstanceID2 instance = service->m_ModemInstId;
    void* const requestData = connection::requestUserData(service->m_Requester, userData);
    IMS_LOG(kDetail, "%s::CM_IMSCONNECTIONMANAGER_TRIGGER_DEREGISTRATION start", kTag);
    connection::postRequest(*m_pProxy, &RcsIpcRequest::TriggerDeregistration, requestData, instance);
    IMS_LOG(kDetail, "%s - <API SVC CTX> IMSCM_TriggerDeRegistration Returning to the Caller", kTag);
    return succeed(status);
}

ScopedAStatus ImsCmServiceImpl::triggerRegistration(int64_t serviceHandle, int32_t userData, StatusCode* status) {
    const auto service =
        triggeringService(serviceHandle, "%s - <API SVC CTX>  invalid triggerRegistration service handl[%llu]");
    if (service == nullptr) {
        return fail(status);
    }
    const eInstanceID2 instance = service->m_ModemInstId;
    void* const requestData = connection::requestUserData(service->m_Requester, userData);
    IMS_LOG(kDetail, "%s - <API SVC CTX> IMSCM_TriggerRegistration Passed UserData [%ld]", kTag, long{userData});
    IMS_LOG(kDetail, "%s::CM_IMSCONNECTIONMANAGER_TRIGGER_REGISTRATION start", kTag);
    connection::postRequest(*m_pProxy, &RcsIpcRequest::TriggerRegistration, requestData, instance);
    IMS_LOG(kDetail, "%s - <API SVC CTX> IMSCM_TriggerRegistration Returning to the Caller", kTag);
    return succeed(status);
}

ScopedAStatus ImsCmServiceImpl::methodResponse(int64_t serviceHandle, const MethodResponseData& data, int32_t userData,
                                               StatusCode* status) {
    if (!connection::acceptsPairs(data.pairs, kTag)) {
        return fail(status);
    }
    const auto service =
        triggeringService(serviceHandle, "%s - <API SVC CTX> methodResponse invalid Service handl[%llu]");
    if (service == nullptr) {
        return fail(status);
    }
    const eInstanceID2 instance = service->m_ModemInstId;
    void* const requestData = connection::requestUserData(service->m_Requester, userData);
    const auto restoration = connection::readFields<connection::Restoration>(data.pairs);
    const bool valid = !data.pairs.empty() && restoration.has_value();
    if (valid) {
        IMS_LOG(kDetail, "%s::CM_IMSCONNECTIONMANAGER_METHOD_RESPONSE start", kTag);
        connection::postRequest(*m_pProxy, &RcsIpcRequest::TriggerRegRestoration, restoration->text.c_str(),
                                restoration->code, requestData, instance);
    }
    IMS_LOG(kDetail, "%s - <API SVC CTX> IMSCM_MethodResponse Returning to the Caller", kTag);
    return valid ? succeed(status) : fail(status);
}
