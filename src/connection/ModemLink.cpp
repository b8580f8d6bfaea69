#include "connection/ModemLink.h"

#include "connection/Requests.h"
#include "imsframework/ImsLog.h"

namespace connection {

bool ModemLink::answer(uint64_t modemHandle) {
    const std::lock_guard lock(mLock);
    if (mClosed) {
        return false;
    }
    mModemHandle = modemHandle;
    return true;
}

std::optional<uint64_t> ModemLink::close() {
    const std::lock_guard lock(mLock);
    mClosed = true;
    return mModemHandle != 0 ? std::optional<uint64_t>(mModemHandle) : std::nullopt;
}

std::optional<uint64_t> ModemLink::commandHandle(const char* tag) {
    const std::lock_guard lock(mLock);
    if (mClosed || mModemHandle == 0) {
        IMS_LOG(kError, "%s -<API SVC CTX> connection is not open, nothing sent", tag);
        return std::nullopt;
    }
    return mModemHandle.load();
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
