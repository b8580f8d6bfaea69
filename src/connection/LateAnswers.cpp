/*
 * Keeps watch, after a service has gone, for creation and verification answers that its
 * connections still owed. An adopted tag stays in `mAdopted` with its handles until none of them
 * is taken; the answers still remembered then move to `mForgotten` and the tag is let go. Each
 * response is matched against both, and a match closes the modem's connection, if it made one.
 * `mLastHeard` covers the gap in which an answer is delivered just before its handles are adopted.
 */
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
    // Done in the body, once every member is built, since the delivery thread may call in from
    // here on.
    mProxy.AddListener(this);
}

LateAnswers::~LateAnswers() {
    mProxy.RemoveListener(this);
}

void LateAnswers::adopt(std::unique_ptr<const HandleTag> tag, KeptHandles handles, Charge charge) {
    const size_t awaited = handles.awaitedCount();
    if (awaited == 0 || tag == nullptr || !tag->value().has_value()) {
        return;
    }
    IMS_LOG(kDetail, "%s - awaiting the modem's answers for %d connections of a service that is gone", kTag,
            static_cast<int>(awaited));
    // Copied out now, because the tag itself is moved into the map below.
    const uint8_t value = *tag->value();
    std::optional<Answer> missed;
    std::vector<std::unique_ptr<const HandleTag>> freed;  // let go with no lock held
    {
        const std::lock_guard lock(mLock);
        mAdopted.insert_or_assign(value, Adopted{std::move(tag), std::move(handles), std::move(charge)});
        // Heard before the hand-over, and so by neither.
        if (mLastHeard.has_value() && releaseLocked(mLastHeard->handle, mLastHeard->answered)) {
            missed = std::exchange(mLastHeard, std::nullopt);
        }
        // Run after the release above, so that a tag whose only taken handle was just answered
        // goes at once instead of being kept.
        freed = expireLocked();
    }
    if (missed.has_value()) {
        closeOrphan(mProxy, kTag, missed->modemHandle, missed->instance);
    }
}

bool LateAnswers::releaseLocked(uint64_t handle, const Request& answered) {
    // The handle's own tag picks the owner to ask. `mForgotten` is asked when that owner is no
    // longer here or does not know the answer.
    const auto adopted = mAdopted.find(tagOfHandle(handle));
    return (adopted != mAdopted.end() && adopted->second.handles.release(handle, answered)) ||
           mForgotten.release(handle, answered);
}

// No timer runs here: a wait that is over is noticed when `adopt`, `release`, `expire` or a
// link-down indication gets here. The tags are returned, not destroyed, so that callers can drop
// them after unlocking.
std::vector<std::unique_ptr<const HandleTag>> LateAnswers::expireLocked() {
    std::vector<std::unique_ptr<const HandleTag>> freed;
    for (auto adopted = mAdopted.begin(); adopted != mAdopted.end();) {
        if (adopted->second.handles.heldCount() == 0) {
            mForgotten.merge(std::move(adopted->second.handles));
            freed.push_back(std::move(adopted->second.tag));
            adopted = mAdopted.erase(adopted);
        } else {
            ++adopted;
        }
    }
    return freed;
}

bool LateAnswers::release(uint64_t handle, const Request& answered) {
    std::vector<std::unique_ptr<const HandleTag>> freed;  // let go with no lock held
    const std::lock_guard lock(mLock);
    const bool released = releaseLocked(handle, answered);
    freed = expireLocked();
    return released;
}

void LateAnswers::expire() {
    std::vector<std::unique_ptr<const HandleTag>> freed;
    const std::lock_guard lock(mLock);
    freed = expireLocked();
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
        // Stored before `settle` runs, so that an `adopt` coming in between still finds it.
        // Whichever of the two releases the handle closes the connection. Any other response
        // stores nothing and so clears the older answer.
        mLastHeard = heard;
    }
    if (heard.has_value() && settle(*heard)) {
        const std::lock_guard lock(mLock);
        mLastHeard.reset();
    }
}

void LateAnswers::NotifyIpcIndication(RcsIpcIndication* indication) {
    std::vector<std::unique_ptr<const HandleTag>> freed;
    const std::lock_guard lock(mLock);
    mLastHeard.reset();
    if (indication != nullptr && reportsLinkDown(*indication)) {
        // No handle is taken after this, so `expireLocked` lets every tag go and moves the
        // remembered answers to `mForgotten`.
        for (auto& [tag, adopted] : mAdopted) {
            adopted.handles.lapseAll();
        }
        freed = expireLocked();
    }
}

}  // namespace connection
