#include "connection/LateAnswers.h"

#include <utility>

#include "connection/ModemLink.h"
#include "imsframework/ImsLog.h"
#include "imsframework/ModemValues.h"

namespace connection {

namespace {

constexpr const char* kTag = "LateAnswers";

}  // namespace

LateAnswers::LateAnswers(RcsProxy& proxy) : RcsRespIndListener(Kind::kConnections), mProxy(proxy) {
    mProxy.AddListener(this);
}

LateAnswers::~LateAnswers() {
    mProxy.RemoveListener(this);
}

void LateAnswers::adopt(std::unique_ptr<const HandleTag> tag, const Kept& handles) {
    if (handles.empty()) {
        return;
    }
    IMS_LOG(kDetail, "%s - awaiting the modem's answers for %d connections of a service that is gone", kTag,
            static_cast<int>(handles.size()));
    const std::shared_ptr<const HandleTag> shared = std::move(tag);
    std::optional<Answer> missed;
    {
        const std::lock_guard lock(mLock);
        for (const auto& [handle, answered] : handles) {
            mAwaited.emplace(handle, Awaited{answered, shared});
        }
        // Heard before the hand-over, and so by neither.
        if (mLastHeard.has_value() && awaits(*mLastHeard)) {
            missed = std::exchange(mLastHeard, std::nullopt);
        }
    }
    if (missed.has_value()) {
        settle(*missed);
    }
}

bool LateAnswers::awaits(const Answer& answer) const {
    const auto found = mAwaited.find(answer.handle);
    return found != mAwaited.end() && found->second.answered == answer.answered;
}

bool LateAnswers::release(uint64_t handle, const Request& answered) {
    std::shared_ptr<const HandleTag> tag;  // freed with no lock held
    const std::lock_guard lock(mLock);
    const auto found = mAwaited.find(handle);
    if (found == mAwaited.end() || found->second.answered != answered) {
        return false;
    }
    tag = std::move(found->second.tag);
    mAwaited.erase(found);
    return true;
}

bool LateAnswers::settle(const Answer& answer) {
    if (!release(answer.handle, answer.answered)) {
        return false;
    }
    closeOrphan(mProxy, kTag, answer.modemHandle, answer.instance);
    return true;
}

void LateAnswers::NotifyIpcResponse(RcsIpcResponse* response) {
    std::optional<Answer> heard;
    const ClientCmdId command = response != nullptr ? response->getClientCmdId() : ClientCmdId::kNone;
    uint64_t modemHandle = 0;  // none, after a verification: no creation request goes once the handle is here
    if (command == ClientCmdId::kVerifyFeatureTags ||
        (command == ClientCmdId::kCreateConnection && response->decodeResponseData(modemHandle))) {
        heard = Answer{answeredRequest(command, response->getUserData()), handleOf(response->getUserData()),
                       modemHandle, static_cast<eInstanceID2>(response->getInstanceId())};
    }
    {
        const std::lock_guard lock(mLock);
        mLastHeard = heard;
    }
    if (heard.has_value() && settle(*heard)) {
        const std::lock_guard lock(mLock);
        mLastHeard.reset();
    }
}

void LateAnswers::NotifyIpcIndication(RcsIpcIndication* /*indication*/) {
    const std::lock_guard lock(mLock);
    mLastHeard.reset();
}

}  // namespace connection
