// What a connection knows of the modem's connection behind it: the handle that the modem gave in answer to its
// creation, whether that answer is still to come, and whether its service has let it go. Any thread may call.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "connection/HandleTable.h"
#include "connection/KeptHandles.h"
#include "modem/RcsProxy.h"

namespace connection {

class ModemLink {
public:
    // A request goes out now whose answer, of the command `answered`, names the connection's local handle: the number
    // that it carries beside the handle. None, and it must not go, when the connection was closed first.
    std::optional<Requester> ask(ClientCmdId answered);
    // The answer to `answered` has come, and the next request goes out now, as `ask` says. None, and nothing changes,
    // when the connection was closed first or `answered` is not the request that is out.
    std::optional<Requester> askNext(const Request& answered, ClientCmdId next);
    // The answer to `answered`: the modem's handle, or 0 when it made no connection. False when the connection was
    // closed first, and the caller then frees its local handle and closes the modem's connection with `closeOrphan`;
    // false too when `answered` is not the request that is out, for an answer that is not the connection's.
    bool answer(const Request& answered, uint64_t modemHandle);
    // Whether `answered` is the request that is out.
    bool awaits(const Request& answered) const;
    // The connection is closed for good. The request whose answer is still to come, if any: the connection's local
    // handle then stays taken until that answer, which names it, has come, or its wait is over.
    std::optional<Awaited> close();
    // What `lose` took from a link that was open.
    struct Lost {
        std::optional<Awaited> awaited;  // the request whose answer was still to come, if any; no longer awaited
        uint64_t modemHandle = 0;        // the handle that the modem had given, or 0
    };
    // The link to the modem is lost, and with it what the modem held: the connection is closed as by `close`, and
    // names no modem connection from now on, so that a modem that comes back and gives its handle to another
    // connection reaches this one by nothing. Nothing for a link that was closed already.
    std::optional<Lost> lose();
    // Whether `lose` has closed it: its client may still hold the connection, which names nothing of the modem now.
    bool lost() const;
    // The modem handle under which a command may go: none before the modem has answered and once closed, which is
    // logged with `tag`. The answer to a command goes by that handle, so one without its own would reach another
    // connection.
    std::optional<uint64_t> commandHandle(const char* tag);
    // The handle that the modem gave, or 0.
    uint64_t modemHandle() const { return mModemHandle; }
    // Whether a request is out whose answer has not come.
    bool awaitsAnswer() const;
    // Whether its service has let it go, or the link to the modem was lost.
    bool closed() const;

private:
    bool awaitsLocked(const Request& answered) const;  // with mLock held

    mutable std::mutex mLock;                // guards mAwaited, mClosed and the writes of mModemHandle
    std::atomic<uint64_t> mModemHandle = 0;  // 0 until the modem has answered the creation
    std::optional<Awaited> mAwaited;         // the request whose answer is still to come
    bool mClosed = false;                    // its service has let it go, or the link went; nothing changes after
    bool mLost = false;                      // it was the link that went
};

// The connection of `table` to which the modem addresses an answer or an indication by `modemHandle`. Null for 0,
// which names none: the connections that wait for the modem's answer have it, and so do those that it refused.
template <typename Connection>
std::shared_ptr<Connection> findByModemHandle(const HandleTable<Connection>& table, uint64_t modemHandle) {
    if (modemHandle == 0) {
        return nullptr;
    }
    return table.findIf(
        [&](const Connection& candidate) { return candidate.modemLink().modemHandle() == modemHandle; });
}

// For the tables' `take`: lets the connection's link go (`ModemLink::close`); the request whose answer its handle is
// to stay taken for, if any.
template <typename Connection>
std::optional<Awaited> letGo(Connection& connection) {
    return connection.modemLink().close();
}

// For the tables' `lapseAll`: the link to the modem is lost for the connection (`ModemLink::lose`); the request whose
// answer it no longer awaits, if any.
template <typename Connection>
std::optional<Awaited> loseLink(uint64_t /*handle*/, Connection& connection) {
    const auto lost = connection.modemLink().lose();
    return lost.has_value() ? lost->awaited : std::nullopt;
}

// Closes what the modem holds of a connection that `letGo` let go: the modem's connection, by
// `closeModem(modemHandle)`, once the modem has given it. While the answer is still to come, `waitingText` is logged
// with `tag` and the connection's address: the answer will close it.
void closeWithModem(const ModemLink& link, const char* tag, const char* waitingText, const void* connection,
                    const std::function<void(uint64_t)>& closeModem);

// Whether `indication` says that the link to the modem is down: a link-local status whose first byte is 0.
bool reportsLinkDown(const RcsIpcIndication& indication);

// Closes `modemHandle`, which the modem made for a connection that was closed before the answer came.
void closeOrphan(RcsProxy& proxy, const char* tag, uint64_t modemHandle, eInstanceID2 instance);

}  // namespace connection
