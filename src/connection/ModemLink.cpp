/*
 * Tracks one connection's creation through its requests: `ask` records the first, `askNext`
 * replaces it when its answer has come, and `answer` ends the wait and stores the modem's handle.
 * An answer counts only if both its command and its number match the request that is out. `close`
 * and `lose` both set `mClosed`, after which no request goes out and no answer is accepted.
 */
#include "connection/ModemLink.h"

#include <utility>

#include "connection/Requests.h"
#include "imsframework/ImsLog.h"

namespace connection {

std::optional<Requester> ModemLink::ask(ClientCmdId answered) {
    const std::lock_guard lock(mLock);
    if (mClosed) {
        return std::nullopt;
    }
    mAwaited = awaitedFromNow(Request{answered, newRequester()});
    return mAwaited->request.number;
}

std::optional<Requester> ModemLink::askNext(const Request& answered, ClientCmdId next) {
    const std::lock_guard lock(mLock);
    if (mClosed || !awaitsLocked(answered)) {
        return std::nullopt;
    }
    mAwaited = awaitedFromNow(Request{next, newRequester()});
    return mAwaited->request.number;
}

bool ModemLink::answer(const Request& answered, uint64_t modemHandle) {
    const std::lock_guard lock(mLock);
    if (mClosed || !awaitsLocked(answered)) {
        return false;
    }
    // A refusal, with handle 0, ends the wait too: the link is then open but `commandHandle` gives
    // nothing.
    mAwaited.reset();
    mModemHandle = modemHandle;
    return true;
}

bool ModemLink::awaits(const Request& answered) const {
    const std::lock_guard lock(mLock);
    return awaitsLocked(answered);
}

bool ModemLink::awaitsLocked(const Request& answered) const {
    return mAwaited.has_value() && mAwaited->request == answered;
}

std::optional<Awaited> ModemLink::close() {
    const std::lock_guard lock(mLock);
    mClosed = true;
    // Left in place, unlike in `lose`, so that `awaitsAnswer` stays true and `closeWithModem` can
    // tell that an answer is still due.
    return mAwaited;
}

std::optional<ModemLink::Lost> ModemLink::lose() {
    const std::lock_guard lock(mLock);
    if (mClosed) {
        return std::nullopt;
    }
    mClosed = true;
    mLost = true;
    // Both are taken under the lock that `commandHandle` uses, so no command can pick up the old
    // handle afterwards.
    return Lost{std::exchange(mAwaited, std::nullopt), mModemHandle.exchange(0)};
}

bool ModemLink::closed() const {
    const std::lock_guard lock(mLock);
    return mClosed;
}

bool ModemLink::lost() const {
    const std::lock_guard lock(mLock);
    return mLost;
}

std::optional<uint64_t> ModemLink::commandHandle(const char* tag) {
    const std::lock_guard lock(mLock);
    if (mClosed || mModemHandle == 0) {
        IMS_LOG(kError, "%s -<API SVC CTX> connection is not open, nothing sent", tag);
        return std::nullopt;
    }
    return mModemHandle.load();
}

bool ModemLink::awaitsAnswer() const {
    const std::lock_guard lock(mLock);
    return mAwaited.has_value();
}

void closeWithModem(const ModemLink& link, const char* tag, const char* waitingText, const void* connection,
                    const std::function<void(uint64_t)>& closeModem) {
    // The link must be closed first. `answer` then changes nothing, so no handle can arrive
    // between this check and the next and be missed.
    if (const uint64_t modemHandle = link.modemHandle(); modemHandle != 0) {
        closeModem(modemHandle);
    } else if (link.awaitsAnswer()) {
        IMS_LOG_TEXT(kDetail, waitingText, tag, connection);
    }
}

bool reportsLinkDown(const RcsIpcIndication& indication) {
    constexpr unsigned char kLinkDown = 0;
    // The emptiness check has to precede `front()`. A link-local status starting with 0 means
    // down; one starting with 1, or with no bytes, does not.
    const auto& payload = indication.getBufferData();
    return indication.GetIndType() == IndicationType::kLinkLocalStatus && !payload.empty() &&
           payload.front() == kLinkDown;
}

void closeOrphan(RcsProxy& proxy, const char* tag, uint64_t modemHandle, eInstanceID2 instance) {
    if (modemHandle == 0) {
        return;
    }
    IMS_LOG(kDetail, "%s - closing the modem connection %llu of a connection that is gone", tag,
            static_cast<unsigned long long>(modemHandle));
    postRequest(proxy, &RcsIpcRequest::CloseConnection, modemHandle, nullptr, instance);
}

}  // namespace connection
