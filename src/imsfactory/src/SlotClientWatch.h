// Watches the latest client of each slot for death, on behalf of a per-slot manager. Any thread may call.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

#include "binder/DeathRecipient.h"

// Taking on a client and acting on a death exclude each other, so a late notice never hits the slot's next client.
// The two steps passed in run under the watch's lock: they post an event or swap a pointer, and leave calling
// listeners and releasing services for afterwards.
class SlotClientWatch {
public:
    // `onDied` gets a cookie, on a binder thread, and passes it to `clientDied`.
    explicit SlotClientWatch(AIBinder_DeathRecipient_onBinderDied onDied) : mOnDied(onDied) {}
    ~SlotClientWatch();

    // Runs `install`, and watches `client` in place of the slot's earlier one.
    void watch(uint32_t slot, ndk::ICInterface& client, const std::function<void()>& install);

    // If `cookie` is that of a slot's latest client, runs `remove` with the slot and stops watching it.
    void clientDied(void* cookie, const std::function<void(uint32_t slot)>& remove);

private:
    struct Link {
        void* cookie = nullptr;
        ndk::ScopedAIBinder_DeathRecipient recipient;
    };

    const AIBinder_DeathRecipient_onBinderDied mOnDied;
    std::mutex mLock;  // guards mDeathRecipients; a recipient is deleted without it, since that waits for its notice
    std::map<uint32_t, Link> mDeathRecipients;
};
