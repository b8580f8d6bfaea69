#include "imsfactory/src/SlotClientWatch.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "imsframework/ModemValues.h"

namespace {

// A number that no other link of the process has had, so there is nothing to free and nothing to mistake.
void* newCookie() {
    static std::atomic<int64_t> last = 0;
    return toUserData(++last);
}

}  // namespace

SlotClientWatch::~SlotClientWatch() {
    decltype(mDeathRecipients) ended;
    const std::lock_guard lock(mLock);
    ended.swap(mDeathRecipients);
}

void SlotClientWatch::watch(uint32_t slot, ndk::ICInterface& client, const std::function<void()>& install) {
    void* const cookie = newCookie();
    Link replaced;
    binder_status_t linked = STATUS_OK;
    {
        const std::lock_guard lock(mLock);
        Link& link = mDeathRecipients[slot];
        replaced =
            std::exchange(link, {cookie, ndk::ScopedAIBinder_DeathRecipient(AIBinder_DeathRecipient_new(mOnDied))});
        install();
        linked = AIBinder_linkToDeath(client.asBinder().get(), link.recipient.get(), cookie);
    }
    if (linked == STATUS_DEAD_OBJECT) {
        mOnDied(cookie);  // it died during its own call, and no notice will come
    }
}

void SlotClientWatch::clientDied(void* cookie, const std::function<void(uint32_t slot)>& remove) {
    Link ended;
    const std::lock_guard lock(mLock);
    const auto found = std::find_if(mDeathRecipients.begin(), mDeathRecipients.end(),
                                    [&](const auto& entry) { return entry.second.cookie == cookie; });
    if (found != mDeathRecipients.end()) {
        remove(found->first);
        ended = std::move(found->second);
        mDeathRecipients.erase(found);
    }
}
