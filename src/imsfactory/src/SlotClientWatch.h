// Watches the clients of each slot or SIM for death, on behalf of a per-slot manager or the root UCE service. Any
// thread may call.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "binder/DeathRecipient.h"

// Taking on a client and acting on a death exclude each other, so a late notice never hits the slot's next client.
// The steps passed in run under the watch's lock: they post an event or swap a pointer, and leave calling
// listeners and releasing services for afterwards.
class SlotClientWatch {
public:
    // `onDied` gets a cookie, on a binder thread, and passes it to `clientDied`.
    explicit SlotClientWatch(AIBinder_DeathRecipient_onBinderDied onDied) : mOnDied(onDied) {}
    ~SlotClientWatch();

    // Runs `install`, and watches `client` in place of the slot's earlier ones.
    void watch(uint32_t slot, ndk::ICInterface& client, const std::function<void()>& install);

    // Runs `install`, and watches `client`, which was given `service`, beside the slot's other clients. A client
    // whose service has gone is no longer watched.
    void watchBeside(uint32_t slot, ndk::ICInterface& client, std::weak_ptr<void> service,
                     const std::function<void()>& install);

    // If `cookie` is that of a watched client, runs `remove` with its slot and stops watching it.
    void clientDied(void* cookie, const std::function<void(uint32_t slot)>& remove);

    // The same for a client watched beside others, with its service; nothing runs once that service has gone.
    void clientDied(void* cookie, const std::function<void(uint32_t slot, std::shared_ptr<void> service)>& remove);

private:
    struct Link {
        void* cookie = nullptr;
        ndk::ScopedAIBinder_DeathRecipient recipient;
        std::weak_ptr<void> service;
    };
    using Links = std::multimap<uint32_t, Link>;

    // Drops the slot's links that `unwatched` names, runs `install` and links `client`, all under the lock.
    void link(uint32_t slot, ndk::ICInterface& client, std::weak_ptr<void> service,
              const std::function<bool(const Link&)>& unwatched, const std::function<void()>& install);
    // If `cookie` is that of a watched client, runs `act` under the lock and stops watching the client.
    void end(void* cookie, const std::function<void(uint32_t slot, const Link& link)>& act);

    const AIBinder_DeathRecipient_onBinderDied mOnDied;
    std::mutex mLock;  // guards mDeathRecipients; a recipient is deleted without it, since that waits for its notice
    Links mDeathRecipients;  // by slot
};
