#include "connection/LateAnswers.h"

#include <utility>

#include "connection/ModemLink.h"
#include "imsframework/ImsLog.h"
#include "imsframework/ModemValues.h"

namespace connection {

namespace {

constexpr const char* kTag = "LateAnswers";

}  // namespace

LateAnswers::~LateAnswers() {
    mProxy.RemoveListener(this);
}

void LateAnswers::adopt(std::unique_ptr<const HandleTag> tag, std::set<uint64_t> handles) {
    if (handles.empty()) {
        return;
    }
    IMS_LOG(kDetail, "%s - awaiting the modem's answers for %d connections of a service that is gone", kTag,
            static_cast<int>(handles.size()));
    const std::shared_ptr<const HandleTag> shared = std::move(tag);
    const std::lock_guard lock(mLock);
    if (mAwaited.empty()) {
        mProxy.AddListener(this);
    }
    for (const uint64_t handle : handles) {
        mAwaited.emplace(handle, shared);
    }
}

bool LateAnswers::release(uint64_t handle) {
    std::shared_ptr<const HandleTag> tag;  // freed with no lock held
    const std::lock_guard lock(mLock);
    const auto found = mAwaited.find(handle);
    if (found == mAwaited.end()) {
        return false;
    }
    tag = std::move(found->second);
    mAwaited.erase(found);
    if (mAwaited.empty()) {
        mProxy.RemoveListener(this);  // which waits for nothing on this thread
    }
    return true;
}

void LateAnswers::NotifyIpcResponse(RcsIpcResponse* response) {
    if (response == nullptr) {
        return;
    }
    const ClientCmdId command = response->getClientCmdId();
    if (command != ClientCmdId::kVerifyFeatureTags && command != ClientCmdId::kCreateConnection) {
        return;
    }
    // After a verification no creation request goes, so either answer is the last that names the handle.
    const auto handle = static_cast<uint64_t>(fromUserData(response->getUserData()));
    uint64_t modemHandle = 0;
    if (release(handle) && command == ClientCmdId::kCreateConnection && response->decodeResponseData(modemHandle)) {
        closeOrphan(mProxy, kTag, modemHandle, static_cast<eInstanceID2>(response->getInstanceId()));
    }
}

}  // namespace connection
