// The records of the connection manager: one client's service, and the events about it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "aidl/imscmaidlservice/Service.h"
#include "connection/ClientShares.h"
#include "connection/HandleTable.h"
#include "connection/Requests.h"
#include "imsframework/CallGate.h"
#include "imsframework/ImsEvent.h"
#include "modem/ModemTypes.h"

// The handles of the services that are open or that a queued event names: a new service gets one that is none of
// them. Any thread may call.
class LiveHandles {
public:
    struct Held {
        uint64_t handle;
        std::shared_ptr<const void> hold;  // the handle is taken until the last copy goes
    };

    // A random handle (`drawServiceHandle`) that no live hold has.
    Held draw();

private:
    struct State {
        std::mutex lock;  // guards live
        std::set<uint64_t> live;
    };

    const std::shared_ptr<State> mState = std::make_shared<State>();
};

// One opened service, of the client with the user id `m_Client`. Any thread may use it.
struct ServiceData {
    // A client's listeners of one service: a handful serve any client.
    static constexpr size_t kListenersPerService = 16;

    ServiceData(LiveHandles::Held handle, eInstanceID2 instance, ndk::SpAIBinder firstListener, uid_t client,
                connection::Charge charge)
        : m_Handle(handle.handle),
          m_HandleHold(std::move(handle.hold)),
          m_ModemInstId(instance),
          m_Client(client),
          m_Charge(std::move(charge)),
          m_WatchedClient(std::move(firstListener)) {}

    const uint64_t m_Handle;  // what the client gets
    const std::shared_ptr<const void> m_HandleHold;
    const eInstanceID2 m_ModemInstId;
    const uid_t m_Client;               // charged for the service and its connections
    const connection::Charge m_Charge;  // the client's charge for the service, given back when the record goes
    const connection::Requester m_Requester = connection::newRequester();  // the triggers' answers are its own
    connection::HandleTable<imscmaidlservice::IImsCmServiceListener> m_CmServiceListenerList{kListenersPerService};
    const ndk::SpAIBinder m_WatchedClient;  // its death closes the service, even once it has stopped listening
    CallGate m_Calls;                       // every call to the listeners passes it; closed with the service
};

struct ServiceInitializeInfo {
    std::shared_ptr<imscmaidlservice::IImsCmServiceListener> listener;
    uint64_t serviceHandle = 0;
    int32_t userData = 0;
};

class ImsCmServiceEvent final : public ImsEvent {
public:
    static constexpr const char* kName = "ImsCmServiceEvent";
    enum class Type : uint8_t { kServiceCreated = 1, kServiceClosed = 2, kListenerRemoved = 4 };

    ImsCmServiceEvent(Type eventType, uint64_t handle) : ImsEvent(kName), type(eventType), serviceHandle(handle) {}

    std::unique_ptr<ServiceInitializeInfo> data;  // kServiceCreated only
    Type type;
    uint64_t serviceHandle;
    uint64_t token = 0;  // kListenerRemoved only

    // Keeps the handle taken, so that no service opened while the event waits can get it. For kServiceClosed, the
    // record to close, which a client's close has taken out of the table already.
    std::shared_ptr<ServiceData> reserved;
};
