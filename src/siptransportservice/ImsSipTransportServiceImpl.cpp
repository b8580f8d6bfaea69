#include "siptransportservice/ImsSipTransportServiceImpl.h"

#include <utility>

#include "connection/ClientFields.h"
#include "connection/Requests.h"
#include "imsframework/ClientText.h"
#include "imsframework/ImsLog.h"
#include "imsframework/ModemValues.h"
#include "imsframework/TextFields.h"

using namespace rcssipaidlservice;

namespace {

// Whether a client's feature tags may go to the modem: each tag is negotiated, and logged, on its own.
bool acceptsFeatureTags(std::string_view text, const char* tag) {
    if (!client::fits(client::Field::kFeatureTags, text, tag)) {
        return false;
    }
    size_t count = 0;
    while (!text.empty()) {
        count += takeField(text, ';').empty() ? 0 : 1;
    }
    return client::fits(client::List::kTags, count, tag);
}

}  // namespace

ImsSipTransportServiceImpl::ImsSipTransportServiceImpl(std::shared_ptr<ISipTransportListener> listener,
                                                       DaemonBase* loop, uint32_t slotId)
    : ImsEventBase(loop),
      RcsRespIndListener(Kind::kConnections),
      mSlot(slotId),
      mTransportListener(std::move(listener)) {
    IMS_LOG(kFlow, "%s : ImsSipTransportServiceImpl ctor called for slotId %d", kTag, slotId);
    mProxy->AddListener(this);
}

ImsSipTransportServiceImpl::~ImsSipTransportServiceImpl() {
    IMS_LOG(kFlow, "%s : ImsSipTransportServiceImpl dtor", kTag);
    // While it still listens, so that no answer falls between it and whoever awaits the rest for it.
    closeAllSipConnections(TellClients::kNo);
    if (mLateAnswers != nullptr) {
        mConnectionList.abandonTo(*mLateAnswers, std::move(mCharge));
    }
    mProxy->RemoveListener(this);
}

void ImsSipTransportServiceImpl::start(std::shared_ptr<connection::LateAnswers> lateAnswers,
                                       connection::Charge charge) {
    mLateAnswers = std::move(lateAnswers);
    mCharge = std::move(charge);
    postKeepingAlive(ref(), std::make_shared<ImsSipTransportServiceEvent>(mSlot));
}

void ImsSipTransportServiceImpl::handleEvent(std::shared_ptr<ImsEvent> event) {
    if (event == nullptr) {
        IMS_LOG(kError, "%s: handleEvent: event ptr invalid", kTag);
        return;
    }
    IMS_LOG(kMilestone, "%s: handleEvent Switched to Korvend thread [%s]", kTag, event->name.c_str());
    const auto* const own = eventAs<ImsSipTransportServiceEvent>(event);
    if (own == nullptr) {
        return;
    }
    if (own->type == ImsSipTransportServiceEvent::SipTransportEvent::kConnectionRefused) {
        own->connection->reportCreation(own->status, {own->tags});
    } else if (mProxy->IsSubscriptionActive(mSlot)) {
        IMS_LOG(kMilestone, "%s: handleEvent posting serviceAvailable", kTag);
        if (!mTransportListener->onStatusChange(ServiceStatus::kAvailable).isOk()) {
            IMS_LOG(kDetail, "%s:: Failure to send SERVICE_AVAILABLE", kTag);
        }
    }
}

ndk::ScopedAStatus ImsSipTransportServiceImpl::createConnection(const std::shared_ptr<ISipConnectionListener>& listener,
                                                                const std::string& featureTags, int32_t /*userData*/,
                                                                SipConnectionInfo* info, StatusCode* status) {
    IMS_LOG(kMilestone, "%s:createConnection_1_2 Native layer invoked ", kTag);
    if (!acceptsFeatureTags(featureTags, kTag)) {
        *info = {};
        *status = StatusCode::kInvalidParameter;
        return ndk::ScopedAStatus::ok();
    }
    Connection connection;
    const uint64_t handle = mConnectionList.addMade([&](uint64_t freeHandle) {
        connection = make<ImsSipConnectionImpl>(listener, featureTags, mSlot, freeHandle);
        return connection;
    });
    if (connection == nullptr) {
        IMS_LOG(kError, "%s::createConnection no free connection handle", kTag);
        *info = {};
        *status = StatusCode::kFailure;
        return ndk::ScopedAStatus::ok();
    }
    *info = {connection, static_cast<int64_t>(handle)};
    processCreateConnection(connection, handle, featureTags);
    IMS_LOG(kMilestone, "%s::createConnection_1_2 returning", kTag);
    *status = StatusCode::kSuccess;
    return ndk::ScopedAStatus::ok();
}

void ImsSipTransportServiceImpl::processCreateConnection(const Connection& connection, uint64_t handle,
                                                         const std::string& featureTags) {
    IMS_LOG(kMilestone, "%s::processCreateConnection entry", kTag);
    if (checkForInvalidParameter(connection, featureTags) || checkForModemSupport(connection, featureTags)) {
        return;
    }
    IMS_LOG(kMilestone, "%s::processCreateConnection Rcs is supported ", kTag);
    connection->parseRequestedFeatureTags();
    // Unless a guessed handle closed it already.
    if (const auto number = connection->modemLink().ask(ClientCmdId::kVerifyFeatureTags)) {
        verifyFeatureTagString(featureTags, handle, *number);
    }
    IMS_LOG(kMilestone, "%s::processCreateConnection exit", kTag);
}

bool ImsSipTransportServiceImpl::checkForInvalidParameter(const Connection& connection,
                                                          const std::string& featureTags) {
    if (!featureTags.empty()) {
        return false;
    }
    IMS_LOG(kDetail, "%s -createConnection NULL featureTag : INVALID PARAM", kTag);
    refuseLater(connection, StatusCode::kInvalidParameter, {featureTags, FeatureTagReason::kEmptyRequest});
    return true;
}

bool ImsSipTransportServiceImpl::checkForModemSupport(const Connection& connection, const std::string& featureTags) {
    if ((mProxy->getSupportedRcsService() & kSupportsConnections) != 0) {
        return false;
    }
    IMS_LOG(kError, "%s - <API SVC CTX> InitializeService modem not ready/supported", kTag);
    refuseLater(connection, StatusCode::kFailure, {featureTags, FeatureTagReason::kTransportUnsupported});
    return true;
}

// Through the event loop, so that the refusal is not made inside the client's own call.
void ImsSipTransportServiceImpl::refuseLater(const Connection& connection, StatusCode status, FeatureTagData tags) {
    connection->setRequestedFtString({});
    postKeepingAlive(ref(), std::make_shared<ImsSipTransportServiceEvent>(mSlot, connection, status, std::move(tags)));
}

void ImsSipTransportServiceImpl::verifyFeatureTagString(const std::string& featureTags, uint64_t handle,
                                                        connection::Requester number) {
    IMS_LOG(kMilestone, "%s::verifyFeatureTagString before calling verifyFtStatus ", kTag);
    connection::postRequest(*mProxy, connection::addressedTo(mSlot, &RcsIpcRequest::VerifyFeatureTagStatus),
                            featureTags.c_str(), connection::handleUserData(handle, number), mSlot);
}

ndk::ScopedAStatus ImsSipTransportServiceImpl::closeConnection(int64_t connectionHandle, ReasonCode reason,
                                                               int32_t /*userData*/, StatusCode* status) {
    const auto self = ref();  // the client may let go of the service in `onDestroyed`
    IMS_LOG(kFlow, "%s - CloseConnection", kTag);
    const Connection connection =
        mConnectionList.take(connectionHandle, Table::anyObject, connection::letGo<ImsSipConnectionImpl>);
    if (connection == nullptr) {
        IMS_LOG(kDetail, "%s - <API SVC CTX> closeConnection invalid Connection handl[%llu]", kTag,
                static_cast<unsigned long long>(connectionHandle));
        *status = StatusCode::kFailure;
        return ndk::ScopedAStatus::ok();
    }
    closeWithModem(connection);
    connection->endCallsWithDestruction(reason);
    IMS_LOG(kDetail, "%s - <API SVC CTX> closeConnection Returning to the Caller", kTag);
    *status = StatusCode::kSuccess;
    return ndk::ScopedAStatus::ok();
}

ndk::ScopedAStatus ImsSipTransportServiceImpl::clearSipTransportService(StatusCode* status) {
    const auto self = ref();  // the client may let go of the service in `onDestroyed`
    IMS_LOG(kDetail, "%s - <API SVC CTX> clearSipTransportService start", kTag);
    closeAllSipConnections();
    *status = StatusCode::kSuccess;
    return ndk::ScopedAStatus::ok();
}

void ImsSipTransportServiceImpl::closeAllSipConnections(TellClients tellClients) {
    const auto closed = mConnectionList.takeAll(Table::anyObject, connection::letGo<ImsSipConnectionImpl>);
    if (closed.empty()) {
        return;
    }
    IMS_LOG(kDetail, "%s - <API SVC CTX> CloseAllSipConnections mConnectionList.size[%d]", kTag,
            static_cast<int>(closed.size()));
    for (const auto& [handle, connection] : closed) {
        IMS_LOG(kDetail, "%s - <API SVC CTX> CloseAllSipConnections remove connection[%p] connectionhandle[%ld]", kTag,
                static_cast<void*>(connection.get()), static_cast<long>(handle));
        closeWithModem(connection);
        if (tellClients == TellClients::kYes) {
            connection->endCallsWithDestruction(ReasonCode::kUnspecified);
        } else {
            connection->endCalls();
        }
    }
}

void ImsSipTransportServiceImpl::closeWithModem(const Connection& connection) {
    connection->endDialogs();
    connection::closeWithModem(
        connection->modemLink(), kTag, "%s - connection[%p] has no modem handle yet, closing it on the answer",
        connection.get(), [&](uint64_t modemHandle) { sendCloseConnectionRequest(connection, modemHandle); });
}

void ImsSipTransportServiceImpl::sendCloseConnectionRequest(const Connection& connection, uint64_t modemHandle) {
    IMS_LOG(kDetail, "%s::sendCloseConnectionRequest start", kTag);
    connection::postRequest(*mProxy, &RcsIpcRequest::CloseConnection, modemHandle, connection.get(), mSlot);
}

ImsSipTransportServiceImpl::Connection ImsSipTransportServiceImpl::findByModemHandle(uint64_t modemHandle) const {
    return connection::findByModemHandle(mConnectionList, modemHandle);
}

ndk::ScopedAStatus ImsSipTransportServiceImpl::triggerRegistration(int32_t userData, StatusCode* status) {
    IMS_LOG(kFlow, "%s - TriggerRegistration", kTag);
    IMS_LOG(kDetail, "%s::TRIGGER_REGISTRATION start", kTag);
    connection::postRequest(*mProxy, &RcsIpcRequest::TriggerRegistration,
                            connection::requestUserData(mRequester, userData), mSlot);
    IMS_LOG(kDetail, "%s - TriggerRegistration Returning", kTag);
    *status = StatusCode::kSuccess;
    return ndk::ScopedAStatus::ok();
}

ndk::ScopedAStatus ImsSipTransportServiceImpl::triggerDeRegistration(int32_t userData, StatusCode* status) {
    IMS_LOG(kFlow, "%s - TriggerDeRegistration", kTag);
    IMS_LOG(kDetail, "%s: TRIGGER_DEREGISTRATION start", kTag);
    connection::postRequest(*mProxy, &RcsIpcRequest::TriggerDeregistration,
                            connection::requestUserData(mRequester, userData), mSlot);
    IMS_LOG(kDetail, "%s - TriggerDeRegistration Returning", kTag);
    *status = StatusCode::kSuccess;
    return ndk::ScopedAStatus::ok();
}

ndk::ScopedAStatus ImsSipTransportServiceImpl::triggerRegRestoration(const RegRestorationData& data, int32_t userData,
                                                                     StatusCode* status) {
    IMS_LOG(kFlow, "%s - TriggerRegRestoration", kTag);
    *status = StatusCode::kFailure;
    if (!connection::acceptsPairs(data.pairs, kTag)) {
        *status = StatusCode::kInvalidParameter;
    } else if (data.pairs.empty()) {
        IMS_LOG(kError, "%s : no data in RegRestorationData", kTag);
    } else if (const auto restoration = connection::readFields<connection::Restoration>(data.pairs)) {
        IMS_LOG(kDetail, "%s: TRIGGER_REG_RESTORATION start", kTag);
        connection::postRequest(*mProxy, &RcsIpcRequest::TriggerRegRestoration, restoration->text.c_str(),
                                restoration->code, connection::requestUserData(mRequester, userData), mSlot);
        IMS_LOG(kDetail, "%s - TriggerRegRestoration Returning", kTag);
        *status = StatusCode::kSuccess;
    }
    return ndk::ScopedAStatus::ok();
}
