// The records of the connection manager: one client's service, and the events about it.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "aidl/imscmaidlservice/Service.h"
#include "connection/HandleTable.h"
#include "connection/Requests.h"
#include "imsframework/CallGate.h"
#include "imsframework/ImsEvent.h"
#include "modem/ModemTypes.h"

// One opened service. Its address is the handle that the client gets. Any thread may use it.
struct ServiceData {
    ServiceData(eInstanceID2 instance, ndk::SpAIBinder firstListener)
        : m_ModemInstId(instance), m_WatchedClient(std::move(firstListener)) {}

    const eInstanceID2 m_ModemInstId;
    const connection::Requester m_Requester = connection::newRequester();  // the triggers' answers are its own
    connection::HandleTable<imscmaidlservice::IImsCmServiceListener> m_CmServiceListenerList{&m_CmServiceListenerList};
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

    // Keeps the address taken, so that no service opened while the event waits can get the same handle. For
    // kServiceClosed, the record to close, which a client's close has taken out of the table already.
    std::shared_ptr<ServiceData> reserved;
};
