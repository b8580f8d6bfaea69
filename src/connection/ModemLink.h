// What a connection knows of the modem's connection behind it: the handle that the modem gave in answer to its
// creation, and whether its service has let it go. Any thread may call.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "connection/HandleTable.h"
#include "modem/RcsProxy.h"

namespace connection {

class ModemLink {
public:
    // The modem's answer to the creation; 0 when it made no connection. False when the connection was closed
    // first: the caller then closes the modem's connection with `closeOrphan`.
    bool answer(uint64_t modemHandle);
    // The connection is closed for good: the modem handle to close, unless the modem has not given one yet.
    std::optional<uint64_t> close();
    // The modem handle under which a command may go: none before the modem has answered and once closed, which is
    // logged with `tag`. The answer to a command goes by that handle, so one without its own would reach another
    // connection.
    std::optional<uint64_t> commandHandle(const char* tag);
    // The handle that the modem gave, or 0.
    uint64_t modemHandle() const { return mModemHandle; }

private:
    std::mutex mLock;                        // guards mClosed and the writes of mModemHandle
    std::atomic<uint64_t> mModemHandle = 0;  // 0 until the modem has answered the creation
    bool mClosed = false;                    // its service has let it go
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

// Closes `modemHandle`, which the modem made for a connection that was closed before the answer came.
void closeOrphan(RcsProxy& proxy, const char* tag, uint64_t modemHandle, eInstanceID2 instance);

}  // namespace connection
