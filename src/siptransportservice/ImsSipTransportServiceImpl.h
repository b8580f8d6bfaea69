// One client's SIP transport over the single IMS registration of a slot.
//
// A connection is opened in two round trips: the modem first says which of the feature tags it refuses, and is then
// asked for a connection with the rest. Its answer gives the connection the handle by which the modem knows it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "aidl/rcssipaidlservice/Transport.h"
#include "connection/HandleTable.h"
#include "connection/LateAnswers.h"
#include "connection/Requests.h"
#include "imsframework/DaemonBase.h"
#include "modem/Configuration.h"
#include "modem/RcsProxy.h"
#include "siptransportservice/ImsSipConnectionImpl.h"

class ImsSipTransportServiceEvent final : public ImsEvent {
public:
    static constexpr const char* kName = "ImsSipTransportServiceEvent";
    enum class SipTransportEvent : uint8_t { kServiceAvailable = 0, kConnectionRefused = 2 };

    explicit ImsSipTransportServiceEvent(uint32_t slotId)
        : ImsEvent(kName), type(SipTransportEvent::kServiceAvailable), slot(slotId) {}

    ImsSipTransportServiceEvent(uint32_t slotId, std::shared_ptr<ImsSipConnectionImpl> refused,
                                rcssipaidlservice::SipTransportStatusCode outcome,
                                rcssipaidlservice::FeatureTagData refusedTags)
        : ImsEvent(kName),
          connection(std::move(refused)),
          type(SipTransportEvent::kConnectionRefused),
          slot(slotId),
          status(outcome),
          tags(std::move(refusedTags)) {}

    const std::shared_ptr<ImsSipConnectionImpl> connection;
    const SipTransportEvent type;
    const uint32_t slot;
    const rcssipaidlservice::SipTransportStatusCode status{};
    const rcssipaidlservice::FeatureTagData tags;
};

// The manager and the client share it. Listeners are called with no lock held, on whichever thread has the news.
class ImsSipTransportServiceImpl final : public rcssipaidlservice::BnSipTransportService,
                                         public ImsEventBase,
                                         public RcsRespIndListener {
public:
    using StatusCode = rcssipaidlservice::SipTransportStatusCode;

    // `listener` is not null, and the proxy exists. `start` follows.
    ImsSipTransportServiceImpl(std::shared_ptr<rcssipaidlservice::ISipTransportListener> listener, DaemonBase* loop,
                               uint32_t slotId);
    // Closes the remaining connections with the modem, and tells no listener. The answers that they still await go to
    // the `LateAnswers` given to `start`.
    ~ImsSipTransportServiceImpl() override;

    // Has the event loop tell the client if the service is available. Apart from the constructor, because a queued
    // event holds a reference to its service. `lateAnswers` outlives the service. The client is charged `charge`
    // while the service lives, and then while its handle tag awaits answers.
    void start(std::shared_ptr<connection::LateAnswers> lateAnswers, connection::Charge charge);

    // On binder threads.
    ndk::ScopedAStatus createConnection(const std::shared_ptr<rcssipaidlservice::ISipConnectionListener>& listener,
                                        const std::string& featureTags, int32_t userData,
                                        rcssipaidlservice::SipConnectionInfo* info, StatusCode* status) override;
    ndk::ScopedAStatus closeConnection(int64_t connectionHandle, rcssipaidlservice::ReasonCode reason, int32_t userData,
                                       StatusCode* status) override;
    ndk::ScopedAStatus triggerRegistration(int32_t userData, StatusCode* status) override;
    ndk::ScopedAStatus triggerDeRegistration(int32_t userData, StatusCode* status) override;
    ndk::ScopedAStatus triggerRegRestoration(const rcssipaidlservice::RegRestorationData& data, int32_t userData,
                                             StatusCode* status) override;
    ndk::ScopedAStatus clearSipTransportService(StatusCode* status) override;

    // On the modem's delivery thread.
    void NotifyIpcResponse(RcsIpcResponse* response) override;
    void NotifyIpcIndication(RcsIpcIndication* indication) override;

    void handleEvent(std::shared_ptr<ImsEvent> event) override;

    static StatusCode processModemStatusCode(uint16_t status);
    static void FillUserConfigData(const RCS_IPC_USER_CONFIG_COPY* user, rcssipaidlservice::ConfigData* config);
    static void FillDeviceConfigData(const RCS_IPC_DEVICE_CONFIG_COPY* device, rcssipaidlservice::ConfigData* config);

private:
    using Connection = std::shared_ptr<ImsSipConnectionImpl>;
    using Table = connection::HandleTable<ImsSipConnectionImpl>;
    enum class TellClients : bool { kNo, kYes };

    static constexpr const char* kTag = "ImsSipTransportServiceImpl";

    void processCreateConnection(const Connection& connection, uint64_t handle, const std::string& featureTags);
    // Each is true when it has refused the request.
    bool checkForInvalidParameter(const Connection& connection, const std::string& featureTags);
    bool checkForModemSupport(const Connection& connection, const std::string& featureTags);
    void refuseLater(const Connection& connection, StatusCode status, rcssipaidlservice::FeatureTagData tags);
    void verifyFeatureTagString(const std::string& featureTags, uint64_t handle, connection::Requester number);
    void closeAllSipConnections(TellClients tellClients = TellClients::kYes);
    // Closes the modem's connection now, or on the creation answer when the modem has not yet given its handle.
    void closeWithModem(const Connection& connection);
    void sendCloseConnectionRequest(const Connection& connection, uint64_t modemHandle);
    Connection findByModemHandle(uint64_t modemHandle) const;

    // ImsSipTransportResponses.cpp
    void HandleIpcResponse(RcsIpcResponse* response);
    void settleWhileGoing(const RcsIpcResponse& response);
    void onFeatureTagsVerified(const RcsIpcResponse& response);
    void processConnectionRequest(uint64_t handle, const connection::Request& answered, const std::string& unsupported);
    void onConnectionAnswered(const RcsIpcResponse& response);
    void onTriggerAnswered(RcsIpcResponse* response);
    void onVersion(const RcsIpcResponse& response);
    void ForwardConnectionResponse(RcsIpcResponse* response);

    // ImsSipTransportIndications.cpp
    void HandleIpcIndication(RcsIpcIndication* indication);
    void onConfigurationChange(const RcsIpcIndication& indication);
    void onConnectionEvent(const RcsIpcIndication& indication);
    void onIncomingMessage(const RcsIpcIndication& indication);
    void onLinkLocalStatus(const RcsIpcIndication& indication);
    void onInstanceStatus(const RcsIpcIndication& indication);
    void onCardReady();
    void onRegistrationState(const RcsIpcIndication& indication);

    RcsProxy* const mProxy = RcsProxy::getInstance();
    const uint32_t mSlot;                                                 // also the modem instance
    const connection::Requester mRequester = connection::newRequester();  // the triggers' answers are its own
    std::shared_ptr<connection::LateAnswers> mLateAnswers;                // set by `start`
    connection::Charge mCharge;                                           // set by `start`
    const std::shared_ptr<rcssipaidlservice::ISipTransportListener> mTransportListener;
    std::mutex mConnectionLock;  // guards mConnectionList
    // By the handle that the client holds. Refused connections stay until they are closed.
    connection::HandleTable<ImsSipConnectionImpl> mConnectionList{mConnectionLock,
                                                                  connection::Tagging::kUniqueInProcess};
    uint32_t mCmVersion = mProxy->mRcsIpcVersion;  // delivery thread only
};
