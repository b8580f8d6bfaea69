// One client's SIP connection for one feature tag.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "aidl/imscmaidlservice/Connection.h"
#include "connection/HandleTable.h"
#include "connection/ModemLink.h"
#include "connection/Requests.h"
#include "imsframework/CallGate.h"
#include "modem/Connections.h"
#include "modem/RcsProxy.h"

// Shared by the connection manager's table and the client. It posts its own requests, and gets what the modem sends
// from the connection manager. Any thread may call; listeners are called with no lock held.
class ImsCMConnectionImpl final : public imscmaidlservice::BnImsCMConnection {
public:
    using Listener = imscmaidlservice::IImsCMConnectionListener;
    using StatusCode = imscmaidlservice::StatusCode;

    // A client's listeners of one connection: a handful serve any client.
    static constexpr size_t kListenersPerConnection = 16;

    ImsCMConnectionImpl(eInstanceID2 instanceId, RcsProxy& proxy) : m_pRcsProxy(&proxy), m_InstanceId(instanceId) {}

    ndk::ScopedAStatus addListener(const std::shared_ptr<Listener>& listener,
                                   imscmaidlservice::ServiceListenerToken* token, StatusCode* status) override;
    ndk::ScopedAStatus closeAllTransactions(int32_t userData, StatusCode* status) override;
    ndk::ScopedAStatus closeTransaction(const std::string& callId, int32_t userData, StatusCode* status) override;
    ndk::ScopedAStatus removeListener(int64_t token, StatusCode* status) override;
    ndk::ScopedAStatus sendMessage(const imscmaidlservice::OutgoingMessage& message, int32_t userData,
                                   StatusCode* status) override;
    ndk::ScopedAStatus setStatus(const std::string& featureTag, int32_t sessionStatus, StatusCode* status) override;

    // What it knows of the modem's connection behind it.
    connection::ModemLink& modemLink() { return m_ModemHandle; }
    const connection::ModemLink& modemLink() const { return m_ModemHandle; }

    // Lets no call to its listeners begin once it returns, and when made outside every call to a client, waits for
    // those under way on other threads (`CallGate`). The connection manager calls it when it closes the connection.
    void endCalls();

    // Returns the listener's token, or 0 for a null listener, when all tokens are taken and once the connection
    // manager has ended the connection (its service closed, or the link went): a token names one listener for as
    // long as the client may hold it.
    uint64_t setConnectionListener(const std::shared_ptr<Listener>& listener);

    // Whether `userData` of an answer to `setStatus` names this connection.
    bool isAddressedBy(const void* userData) const;

    // On the modem's delivery thread. The answer to `request`, its creation request; a `modemHandle` of 0 means that
    // the modem refused the connection. False, and nobody is told, when the connection was closed before the answer,
    // for which the caller closes the modem's connection, and for an answer to another request.
    bool TriggerConnectionSuccess(const connection::Request& request, uint64_t modemHandle);
    void HandleModemResponse(RcsIpcResponse* response);
    void HandleModemConnectionEventIndication(RCS_IPC_CONNECTION_EVENT event);
    void HandleModemIncomingMessageIndication(CM_INCOMING_MESSAGE& message);

    // The inflated message and one NUL; empty on failure.
    static std::vector<uint8_t> ExtractGzipContent(std::vector<uint8_t> bytes);

private:
    friend class ImsCmServiceImpl;

    bool postMessage(uint64_t modemHandle, const imscmaidlservice::OutgoingMessage& message, int32_t userData);
    void PostToOnCommandStatusCallback(uint16_t status, void* userData);
    // Makes `call(listener)` for each listener in token order, each one only until `endCalls`; each failed call logs
    // `failureText`.
    template <typename Call>
    void tellAll(Call call, const char* failureText);

    RcsProxy* const m_pRcsProxy;
    std::mutex m_ListenerLock;  // guards m_ConnListenerList
    connection::HandleTable<Listener> m_ConnListenerList{m_ListenerLock, connection::Tagging::kLocal,
                                                         kListenersPerConnection};
    CallGate mCalls;  // every call to the listeners passes it
    // The modem's handle, 0 until it answers; and whether the service let it go. The creation request goes out as
    // soon as the connection is in its table.
    connection::ModemLink m_ModemHandle;

    // The connection manager writes these three before it shares the connection.
    uint64_t m_ServiceHandle = 0;
    uint64_t m_Handle = 0;  // the client's handle of it
    std::string m_FeatureTag;
    // Beside the handle, which is given again once the client has closed the connection, it names the connection in
    // the answers to `setStatus`, which carry no modem handle.
    const connection::Requester m_Requester = connection::newRequester();
    // Its client's charge for it, from before it is shared until its handle is free; guarded by the lock of the
    // connection manager's table once shared.
    connection::Charge m_Charge;

    const eInstanceID2 m_InstanceId;
};
