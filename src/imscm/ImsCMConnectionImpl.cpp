/*
 * Serves one client connection in both directions. Client commands are checked against size limits
 * where they carry data, need an open modem handle from `m_ModemHandle`, and are then posted to
 * the proxy; success means only that the request was posted. What the modem sends back comes in
 * through the `Handle...` methods and `TriggerConnectionSuccess`, is turned into the client's
 * types and goes to the listeners through `tellAll`. Each of those calls passes the gate `mCalls`,
 * which `endCalls` closes.
 */
#include "imscm/ImsCMConnectionImpl.h"

#include <utility>

#include "connection/ClientFields.h"
#include "connection/Inflation.h"
#include "connection/Requests.h"
#include "imscm/Values.h"
#include "imsframework/ClientText.h"
#include "imsframework/ImsLog.h"
#include "imsframework/StatusCodes.h"

using namespace imscm;
using namespace imscmaidlservice;
using ndk::ScopedAStatus;

namespace {

constexpr const char* kTag = "ImsCMConnectionImpl";

}  // namespace

uint64_t ImsCMConnectionImpl::setConnectionListener(const std::shared_ptr<Listener>& listener) {
    if (listener == nullptr) {
        IMS_LOG(kError, "%s -<API SVC CTX> IMSConnection_AddListener NULL listener", kTag);
        return connection::kNoHandle;
    }
    // The list may refuse a listener, and its `kNoHandle` is returned as it is, so callers have
    // one value to test for both failures.
    const uint64_t token = m_ConnListenerList.add(listener);
    if (token == connection::kNoHandle) {
        IMS_LOG(kError,
                "%s -<API SVC CTX> IMSConnection_AddListener no free listener token, or the connection is closed",
                kTag);
    }
    return token;
}

// Both halves must match, because a handle is given out again once it is free. With handle 5 and
// number 7, `userData` is 7 in the upper 32 bits and 5 in the lower; a former holder of handle 5
// had another number.
bool ImsCMConnectionImpl::isAddressedBy(const void* userData) const {
    return connection::handleOf(userData) == m_Handle && connection::requesterOf(userData) == m_Requester;
}

ScopedAStatus ImsCMConnectionImpl::addListener(const std::shared_ptr<Listener>& listener, ServiceListenerToken* token,
                                               StatusCode* status) {
    // Written on failure too, so a client that ignores the status finds `kNoHandle` here.
    token->value = static_cast<int64_t>(setConnectionListener(listener));
    IMS_LOG(kFlow, "%s -<API SVC CTX> IMSConnection_AddListener Returning to the Caller", kTag);
    return token->value != connection::kNoHandle ? succeed(status) : fail(status);
}

ScopedAStatus ImsCMConnectionImpl::removeListener(int64_t token, StatusCode* status) {
    // A token that names no listener gives null, which is reported as a failure.
    const auto removed = m_ConnListenerList.take(token);
    IMS_LOG(kFlow, "%s -<API SVC CTX> IMSConnection_RemoveListener Returning to the Caller", kTag);
    return removed != nullptr ? succeed(status) : fail(status);
}

ScopedAStatus ImsCMConnectionImpl::closeAllTransactions(int32_t userData, StatusCode* status) {
    IMS_LOG(kFlow, "%s::CM_IMSCONNECTION_CLOSE_ALL_TRANSACTIONS start", kTag);
    // Asked for once and kept, so that the request and the returned status rest on the same answer
    // even if the link closes meanwhile.
    const auto modemHandle = m_ModemHandle.commandHandle(kTag);
    if (modemHandle.has_value()) {
        connection::postRequest(*m_pRcsProxy, &RcsIpcRequest::CloseAllTransactions, *modemHandle, toUserData(userData),
                                m_InstanceId);
    }
    IMS_LOG(kFlow, "%s::CM_IMSCONNECTION_CLOSE_ALL_TRANSACTIONS end", kTag);
    return modemHandle.has_value() ? succeed(status) : fail(status);
}

ScopedAStatus ImsCMConnectionImpl::closeTransaction(const std::string& callId, int32_t userData, StatusCode* status) {
    if (!client::fits(client::Field::kCallId, callId, kTag)) {
        return fail(status);
    }
    bool sent = false;
    // An empty call id is refused here: nothing is posted and the client gets a failure, as it
    // does when the connection is not open.
    if (!callId.empty()) {
        IMS_LOG(kFlow, "%s::CM_IMSCONNECTION_CLOSE_TRANSACTION start", kTag);
        if (const auto modemHandle = m_ModemHandle.commandHandle(kTag)) {
            connection::postRequest(*m_pRcsProxy, &RcsIpcRequest::CloseTransaction, *modemHandle, callId.c_str(),
                                    toUserData(userData), m_InstanceId);
            sent = true;
        }
    }
    IMS_LOG(kFlow, "%s::CM_IMSCONNECTION_CLOSE_TRANSACTION end", kTag);
    return sent ? succeed(status) : fail(status);
}

ScopedAStatus ImsCMConnectionImpl::setStatus(const std::string& featureTag, int32_t sessionStatus, StatusCode* status) {
    // The range check has to come before the cast to `uint8_t` below, which would turn 256 into 0.
    if (!client::fits(client::Field::kFeatureTag, featureTag, kTag) ||
        !fitsOneByte(sessionStatus, "a session status", kTag)) {
        return fail(status);
    }
    IMS_LOG(kFlow, "%s::CM_IMSCONNECTION_SET_STATUS start", kTag);
    const auto modemHandle = m_ModemHandle.commandHandle(kTag);
    if (modemHandle.has_value()) {
        // The answer carries no modem handle, so the connection manager finds this connection by what this names.
        connection::postRequest(*m_pRcsProxy, &RcsIpcRequest::SetStatus, *modemHandle, featureTag.c_str(),
                                static_cast<uint8_t>(sessionStatus), connection::handleUserData(m_Handle, m_Requester),
                                m_InstanceId);
    }
    IMS_LOG(kFlow, "%s::CM_IMSCONNECTION_SET_STATUS end", kTag);
    return modemHandle.has_value() ? succeed(status) : fail(status);
}

ScopedAStatus ImsCMConnectionImpl::sendMessage(const OutgoingMessage& message, int32_t userData, StatusCode* status) {
    // Strings and buffers are limited separately, and both before the modem handle is asked for,
    // so an oversized message fails whatever the state of the link.
    if (!connection::acceptsPairs(message.strings, kTag) ||
        !client::fits(client::List::kPairs, message.buffers.size(), kTag)) {
        return fail(status);
    }
    IMS_LOG(kFlow, "%s::CM_IMSCONNECTION_SEND_MESSAGE start", kTag);
    const auto modemHandle = m_ModemHandle.commandHandle(kTag);
    const bool sent = modemHandle.has_value() && postMessage(*modemHandle, message, userData);
    IMS_LOG(kFlow, "%s::CM_IMSCONNECTION_SEND_MESSAGE end", kTag);
    return sent ? succeed(status) : fail(status);
}

bool ImsCMConnectionImpl::postMessage(uint64_t modemHandle, const OutgoingMessage& message, int32_t userData) {
    // Empty when the strings cannot be read into a record; nothing is sent then.
    auto record = connection::readFields<ZIMSCONNECTION_MESSAGE>(message.strings);
    if (!record.has_value()) {
        return false;
    }
    // Buffers under other keys, and empty ones, are passed over without failing the message.
    for (const auto& [key, bytes] : message.buffers) {
        if (key == OutgoingMessage::kBytesKey && !bytes.empty()) {
            IMS_LOG(kFlow, "%s::CM_IMSCONNECTION_SEND_MESSAGE printing byte array | elementSize: %d", kTag,
                    static_cast<int>(bytes.size()));
            connection::setBytes(*record, bytes);
        }
    }
    // If neither the strings nor the buffers gave the record any bytes, nothing is posted and
    // `sendMessage` reports a failure.
    if (record->bytes == nullptr) {
        return false;
    }
    // `addressedTo` sets the instance on the request before `SendMessage` encodes it; the encoder
    // takes the instance as an argument as well.
    connection::postRequest(*m_pRcsProxy, connection::addressedTo(m_InstanceId, &RcsIpcRequest::SendMessage),
                            modemHandle, &*record, toUserData(userData), m_InstanceId);
    return true;
}

// Hands `call` one listener at a time. The result is negated, so true from the gate stands for a
// failed call, which is logged before the loop goes on: one unreachable client does not keep the
// others from hearing. `failureText` must hold one `%s`, for the tag.
template <typename Call>
void ImsCMConnectionImpl::tellAll(Call call, const char* failureText) {
    for (const auto& entry : m_ConnListenerList.entries()) {
        Listener& listener = *entry.second;
        // Each through the gate, so that a listener that closes the connection is the last to hear of it.
        if (mCalls.pass([&] { return !call(listener).isOk(); })) {
            IMS_LOG_TEXT(kFlow, failureText, kTag);
        }
    }
}

void ImsCMConnectionImpl::endCalls() {
    // A `tellAll` that is already under way meets the closed gate at its next listener, since it
    // passes the gate anew for each one.
    mCalls.close();
}

bool ImsCMConnectionImpl::TriggerConnectionSuccess(const connection::Request& request, uint64_t modemHandle) {
    // Comes before the listeners are told, so that one which sends a command from its callback
    // finds the modem handle in place. On false no listener hears anything, and the modem's
    // connection, if one was made, is left to the caller to close.
    if (!m_ModemHandle.answer(request, modemHandle)) {
        return false;
    }
    // A refusal is an accepted answer too: handle 0 tells the clients `kRefused` and still returns
    // true, while handle 42 tells them `kCreated`.
    const ConnectionEventData event{modemHandle != 0 ? ConnectionEventData::kCreated : ConnectionEventData::kRefused,
                                    m_FeatureTag};
    tellAll([&](Listener& listener) { return listener.onConnectionEvent(event); },
            "%s::: TriggerConnectionSuccess: FAILED to notify Client");
    return true;
}

// `response` must not be null. Commands without a case here, such as the creation, are ignored.
void ImsCMConnectionImpl::HandleModemResponse(RcsIpcResponse* response) {
    const uint16_t status = response->getResponseStatus();
    void* const userData = response->getUserData();
    switch (response->getClientCmdId()) {
        case ClientCmdId::kSendMessage:
            tellAll(
                [&](Listener& listener) {
                    // The status is converted for sent messages, while the transaction closes pass
                    // on the modem's number; keep the two paths apart.
                    return listener.onCommandStatus(ConvertToImsCmStatusCode(status), clientUserData(userData));
                },
                "%s::: RCS_CLIENT_CMD_SENDMESSAGE: FAILED to notify Client");
            break;
        // Listeners are not told: `setStatus` takes no value from the client that could be given
        // back with the answer.
        case ClientCmdId::kSetStatus:
            IMS_LOG(kFlow, "%s::: RCS_CLIENT_CMD_SETSTATUS: SUCCESS", kTag);
            break;
        case ClientCmdId::kCloseTransaction:
        case ClientCmdId::kCloseAllTransactions:
            PostToOnCommandStatusCallback(status, userData);
            break;
        default:
            break;
    }
}

// For the transaction closes, clients get the modem's own status.
void ImsCMConnectionImpl::PostToOnCommandStatusCallback(uint16_t status, void* userData) {
    IMS_LOG(kFlow, "%s::: PostToOnCommandStatusCallback:", kTag);
    tellAll(
        [&](Listener& listener) {
            // A null `userData` is only logged; the listener is still told the status. The check
            // sits inside the lambda, so it is logged once for each listener called.
            if (userData == nullptr) {
                IMS_LOG(kFlow, "%s::: PostToOnCommandStatusCallback: pUserData is NULL", kTag);
            }
            return listener.onCommandStatus(static_cast<StatusCode>(status), clientUserData(userData));
        },
        "%s::: PostToOnCommandStatusCallback: FAILED to notify Client");
}

void ImsCMConnectionImpl::HandleModemConnectionEventIndication(RCS_IPC_CONNECTION_EVENT event) {
    IMS_LOG(kFlow, "%s::: HandleModemConnectionEventIndication: start", kTag);
    // The modem's event number goes to the clients unchanged, with this connection's own feature
    // tag beside it.
    const ConnectionEventData data{event.event, m_FeatureTag};
    IMS_LOG(kFlow, "%s : Passed Values : Event [%d] , FeatureTag [%s]", kTag, data.event, data.featureTag.c_str());
    tellAll([&](Listener& listener) { return listener.onConnectionEvent(data); },
            "%s::: HandleModemConnectionEventIndication: FAILED to notify Client");
}

void ImsCMConnectionImpl::HandleModemIncomingMessageIndication(CM_INCOMING_MESSAGE& message) {
    IMS_LOG(kFlow, "%s::: HandleModemIncomingMessageIndication: start", kTag);
    IncomingMessage incoming;
    // The text entry is added even when the text is empty, so clients find it in every message.
    incoming.strings.push_back({IncomingMessage::kTextKey, message.text});
    // Only a compressed body is inflated; any other is copied, which leaves `message` as it was.
    std::vector<uint8_t> bytes = message.compressed != 0 ? ExtractGzipContent(message.bytes) : message.bytes;
    // With no bytes, whether none came or inflating gave none, the buffer entry is left out and
    // the listeners still get the text.
    if (!bytes.empty()) {
        incoming.buffers.push_back({IncomingMessage::kBytesKey, std::move(bytes)});
    }
    tellAll([&](Listener& listener) { return listener.handleIncomingMessage(incoming); },
            "%s::: HandleModemIncomingMessageIndication: FAILED to notify Client");
    IMS_LOG(kFlow, "%s::: HandleModemIncomingMessageIndication: End", kTag);
}

std::vector<uint8_t> ImsCMConnectionImpl::ExtractGzipContent(std::vector<uint8_t> bytes) {
    // The tag goes first, so that what is logged while inflating names this class.
    return connection::inflateMessage(kTag, bytes);
}
