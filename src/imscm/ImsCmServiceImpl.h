// The connection manager: per-SIM services through which clients use SIP when voice and RCS register separately.
//
//   ImsCmServiceImpl.cpp           opening and closing services, their listeners, the death of a client
//   ImsCmServiceRequests.cpp       connections and triggers: what goes to the modem
//   ImsCmServiceDispatch.cpp       what comes from the modem
//   ImsCmServiceConfiguration.cpp  the modem's configuration records
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "aidl/imscmaidlservice/Service.h"
#include "binder/DeathRecipient.h"
#include "connection/HandleTable.h"
#include "imscm/ImsCMConnectionImpl.h"
#include "imscm/ServiceData.h"
#include "imsframework/DaemonBase.h"
#include "modem/RcsProxy.h"

struct CM_CONFIG_DATA {
    imscmaidlservice::ConfigType type = imscmaidlservice::ConfigType::kUser;
    imscmaidlservice::CmConfigData data;
};

// One per process; the loop and the proxy outlive it. Binder threads run the AIDL methods and the death notices, the
// modem's delivery thread the two `Notify` methods, and the loop announces and closes services. Listeners are called
// and released with no lock held.
class ImsCmServiceImpl final : public imscmaidlservice::BnImsCmService, public RcsRespIndListener, public ImsEventBase {
public:
    using Listener = imscmaidlservice::IImsCmServiceListener;
    using StatusCode = imscmaidlservice::StatusCode;

    // Each client's share, over every SIM: one app needs a service or two and a few dozen connections. A connection
    // counts until its handle is free, which may be after its close (`HandleTable::take`).
    static constexpr size_t kServicesPerClient = 8;
    static constexpr size_t kConnectionsPerClient = 32;

    // With `singleRegEnabled` it opens no service and does not listen to the modem.
    ImsCmServiceImpl(DaemonBase* loop, RcsProxy& proxy, bool singleRegEnabled);
    ~ImsCmServiceImpl() override;

    ndk::ScopedAStatus InitializeService(const std::string& iccId, const std::shared_ptr<Listener>& listener,
                                         int32_t userData, imscmaidlservice::ServiceListenerToken* token,
                                         StatusCode* status) override;
    ndk::ScopedAStatus addListener(int64_t serviceHandle, const std::shared_ptr<Listener>& listener,
                                   imscmaidlservice::ServiceListenerToken* token, StatusCode* status) override;
    ndk::ScopedAStatus closeConnection(int64_t serviceHandle, int64_t connectionHandle, StatusCode* status) override;
    ndk::ScopedAStatus closeService(int64_t serviceHandle, StatusCode* status) override;
    ndk::ScopedAStatus createConnection(int64_t serviceHandle,
                                        const std::shared_ptr<ImsCMConnectionImpl::Listener>& listener,
                                        const std::string& featureTag, imscmaidlservice::ConnectionInfo* info) override;
    ndk::ScopedAStatus getConfiguration(int64_t serviceHandle, imscmaidlservice::ConfigType type, int32_t userData,
                                        StatusCode* status) override;
    ndk::ScopedAStatus methodResponse(int64_t serviceHandle, const imscmaidlservice::MethodResponseData& data,
                                      int32_t userData, StatusCode* status) override;
    ndk::ScopedAStatus removeListener(int64_t serviceHandle, int64_t token, StatusCode* status) override;
    ndk::ScopedAStatus triggerACSRequest(int64_t serviceHandle, imscmaidlservice::AutoconfigTriggerReason reason,
                                         int32_t userData, StatusCode* status) override;
    ndk::ScopedAStatus triggerDeRegistration(int64_t serviceHandle, int32_t userData, StatusCode* status) override;
    ndk::ScopedAStatus triggerRegistration(int64_t serviceHandle, int32_t userData, StatusCode* status) override;

    void NotifyIpcResponse(RcsIpcResponse* response) override;
    void NotifyIpcIndication(RcsIpcIndication* indication) override;
    void handleEvent(std::shared_ptr<ImsEvent> event) override;

    // Each sets the type of `config` and replaces the list of that type.
    static void FillUserConfigData(const RCS_IPC_USER_CONFIG_COPY* user, CM_CONFIG_DATA* config);
    static void FillDeviceConfigData(const RCS_IPC_DEVICE_CONFIG_COPY* device, CM_CONFIG_DATA* config);
    // The inflated auto-configuration document; empty on failure.
    static std::string imsExtractGzipContent(const char* data, uint16_t length);

private:
    using ServiceMap = std::map<uint64_t, std::shared_ptr<ServiceData>>;

    static constexpr const char* kTag = "ImsCmServiceImpl";

    // Services
    std::optional<eInstanceID2> instanceToOpen(const std::string& iccId) const;
    std::shared_ptr<ServiceData> findService(uint64_t serviceHandle) const;
    ServiceMap services() const;
    eInstanceID2 getModemInstId(uint64_t serviceHandle) const;  // kUnknownInstance for an unknown handle
    void post(std::shared_ptr<ImsCmServiceEvent> event);
    // For a client's close: takes the service out of the table at once, so that every later call that names it fails
    // as for an unknown service, ends the calls to its listeners, and ends its connections, with the modem too; the
    // loop closes the rest.
    void closeLater(uint64_t serviceHandle);
    void CmServiceCreatedCb(const ServiceInitializeInfo& info);
    // `service` is the record that the close event reserved, or null.
    void closeCmService(uint64_t serviceHandle, const std::shared_ptr<ServiceData>& service);
    static void releaseListeners(ServiceData& service);
    void removeCmServiceListener(uint64_t serviceHandle, uint64_t token);
    static void servicedied(void* cookie);
    void clientDied(void* cookie);

    // Requests
    // For the table's `take`: lets the connection go (`connection::letGo`), and keeps its client charged for the
    // handle while the handle stays taken.
    static std::optional<connection::Awaited> letGoCharged(ImsCMConnectionImpl& connection);
    static auto belongsTo(uint64_t serviceHandle) {
        return [=](const ImsCMConnectionImpl& candidate) { return candidate.m_ServiceHandle == serviceHandle; };
    }
    // The service that sends a trigger, whose answer goes to its listeners alone; null, with `unknownText` logged, for
    // an unknown handle.
    std::shared_ptr<ServiceData> triggeringService(uint64_t serviceHandle, const char* unknownText) const;
    using Connections = connection::HandleTable<ImsCMConnectionImpl>::Entries;
    void closeAllConnections(uint64_t serviceHandle);
    // Ends connections of the service that have left the table or lost the link: their listeners hear no more, and
    // `closeModem(handle, connection)` closes what the modem holds of each.
    using CloseModem = std::function<void(uint64_t, const std::shared_ptr<ImsCMConnectionImpl>&)>;
    void endConnections(uint64_t serviceHandle, const Connections& ended, const CloseModem& closeModem);
    // Closes a connection that has left the table; the modem's end now, or once the modem has answered its creation.
    void closeWithModem(const std::shared_ptr<ImsCMConnectionImpl>& connection, eInstanceID2 instance);
    void sendCloseConnectionRequest(const std::shared_ptr<ImsCMConnectionImpl>& connection, uint64_t modemHandle,
                                    eInstanceID2 instance);

    // Dispatch
    std::vector<std::shared_ptr<Listener>> allListeners() const;
    // Makes `call(listener)` for each listener of `service`, in token order, each through the service's gate; each
    // failed call logs `failureText` with `failureValue`.
    template <typename Call>
    static void tellListenersOf(ServiceData& service, Call call, const char* failureText, int failureValue = 0);
    // The same for each service for which `concerns(service)` holds, in handle order.
    template <typename Concerns, typename Call>
    void tellListeners(Concerns concerns, Call call, const char* failureText, int failureValue = 0) const;
    template <typename Call>
    void tellEveryListener(Call call, const char* failureText) const {
        tellListeners([](const ServiceData& /*service*/) { return true; }, call, failureText);
    }
    std::shared_ptr<ImsCMConnectionImpl> findByModemHandle(uint64_t modemHandle) const;
    std::shared_ptr<ImsCMConnectionImpl> addresseeOf(const RcsIpcIndication& indication) const;
    void HandleIpcResponse(RcsIpcResponse* response);
    void handleConnectionAnswer(const RcsIpcResponse& response);
    void handleConfigurationAnswer(const RcsIpcResponse& response);
    void handleTriggerAnswer(const RcsIpcResponse& response);
    void ForwardConnectionResponse(RcsIpcResponse* response);
    void HandleIpcIndication(RcsIpcIndication* indication);
    void handleConfigurationChange(const RcsIpcIndication& indication);
    void handleAcsConnectionStatus(const RcsIpcIndication& indication);
    void handleAcsError(const RcsIpcIndication& indication);
    void handleConnectionEvent(const RcsIpcIndication& indication);
    void handleIncomingMessage(const RcsIpcIndication& indication);
    void handleLinkLocalStatus(const RcsIpcIndication& indication);
    void handleInstanceStatus(const RcsIpcIndication& indication);

    // Configuration. Nothing for a message that is undecodable or lacks the list that it announces.
    static std::optional<CM_CONFIG_DATA> readConfiguration(const RcsIpcResponse& response);
    static std::optional<CM_CONFIG_DATA> readConfiguration(const RcsIpcIndication& indication);
    static std::string answeredDocument(const AutoConfigDocument& document);
    static std::string indicatedDocument(const AutoConfigDocument& document);
    static std::string inflateDocument(const AutoConfigDocument& document);

    static std::atomic<ImsCmServiceImpl*> d_obj;

    RcsProxy* const m_pProxy;
    std::atomic<bool> m_AcsErrorReceived = false;  // from then on, no service is opened
    LiveHandles m_LiveHandles;
    connection::ClientShares m_ServiceShares{kServicesPerClient};
    connection::ClientShares m_ConnectionShares{kConnectionsPerClient};
    mutable std::mutex m_ServiceLock;  // guards m_ServiceHandleList; taken before the lock of any handle table
    ServiceMap m_ServiceHandleList;
    ndk::ScopedAIBinder_DeathRecipient m_DeathRecipient;  // the cookies are service handles
    std::mutex m_ConnectionLock;                          // guards mConnectionList
    connection::HandleTable<ImsCMConnectionImpl> mConnectionList{m_ConnectionLock,
                                                                 connection::Tagging::kUniqueInProcess};
    const bool m_SingleRegEnabled;
};
