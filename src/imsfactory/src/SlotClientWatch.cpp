/*
 * Keeps one death link per watched client, filed by slot and identified by a process-wide unique
 * cookie. Taking on a client replaces or prunes the slot's links, installs the client and links it
 * under one lock; a death notice looks its cookie up under the same lock, so a cookie already
 * dropped does nothing.
 */
#include "imsfactory/src/SlotClientWatch.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "imsframework/ModemValues.h"

namespace {

// A number that no other link of the process has had, so there is nothing to free and nothing to mistake.
void* newCookie() {
    static std::atomic<int64_t> last = 0;
    return toUserData(++last);
}

}  // namespace

SlotClientWatch::~SlotClientWatch() {
    // Declared before the lock, so it is destroyed after the unlock and the recipients are deleted
    // with the lock free.
    decltype(mDeathRecipients) ended;
    const std::lock_guard lock(mLock);
    ended.swap(mDeathRecipients);
}

void SlotClientWatch::watch(uint32_t slot, ndk::ICInterface& client, const std::function<void()>& install) {
    link(
        slot, client, {}, [](const Link&) { return true; }, install);
}

void SlotClientWatch::watchBeside(uint32_t slot, ndk::ICInterface& client, std::weak_ptr<void> service,
                                  const std::function<void()>& install) {
    link(
        slot, client, std::move(service), [](const Link& link) { return link.service.expired(); }, install);
}

void SlotClientWatch::link(uint32_t slot, ndk::ICInterface& client, std::weak_ptr<void> service,
                           const std::function<bool(const Link&)>& unwatched, const std::function<void()>& install) {
    void* const cookie = newCookie();
    std::vector<Link> ended;  // deleted with no lock held
    binder_status_t linked = STATUS_OK;
    {
        const std::lock_guard lock(mLock);
        auto [begin, end] = mDeathRecipients.equal_range(slot);
        while (begin != end) {
            if (unwatched(begin->second)) {
                ended.push_back(std::move(begin->second));
                begin = mDeathRecipients.erase(begin);
            } else {
                ++begin;
            }
        }
        // The entry goes in before the link is made, so a notice that comes at once waits for the
        // lock and then finds its cookie.
        const auto added = mDeathRecipients.emplace(
            slot,
            Link{cookie, ndk::ScopedAIBinder_DeathRecipient(AIBinder_DeathRecipient_new(mOnDied)), std::move(service)});
        install();
        linked = AIBinder_linkToDeath(client.asBinder().get(), added->second.recipient.get(), cookie);
    }
    if (linked == STATUS_DEAD_OBJECT) {
        // Called after the unlock, since the handler leads to clientDied, which takes the same
        // lock.
        mOnDied(cookie);  // it died during its own call, and no notice will come
    }
}

void SlotClientWatch::clientDied(void* cookie, const std::function<void(uint32_t slot)>& remove) {
    end(cookie, [&](uint32_t slot, const Link&) { remove(slot); });
}

void SlotClientWatch::clientDied(void* cookie,
                                 const std::function<void(uint32_t slot, std::shared_ptr<void> service)>& remove) {
    std::shared_ptr<void> service;  // released with no lock held
    end(cookie, [&](uint32_t slot, const Link& link) {
        // The strong reference keeps the service alive through remove. If it has already gone,
        // remove is skipped but the link is still dropped.
        service = link.service.lock();
        if (service != nullptr) {
            remove(slot, service);
        }
    });
}

void SlotClientWatch::end(void* cookie, const std::function<void(uint32_t slot, const Link& link)>& act) {
    // Outlives the lock below, so the recipient moved into it is deleted after the unlock.
    Link ended;
    const std::lock_guard lock(mLock);
    const auto found = std::find_if(mDeathRecipients.begin(), mDeathRecipients.end(),
                                    [&](const auto& entry) { return entry.second.cookie == cookie; });
    if (found != mDeathRecipients.end()) {
        act(found->first, found->second);
        ended = std::move(found->second);
        mDeathRecipients.erase(found);
    }
}
