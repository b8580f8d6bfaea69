// Stand-in for binder's death notices. They are delivered one at a time, on a binder thread. Any thread may call,
// from inside a notice too.
//
// Deleting or unlinking waits for a notice of that recipient that another thread is delivering, so that none runs
// afterwards. Do neither while holding a lock that the callback takes.
#pragma once

#include <memory>

#include "binder/Binder.h"

struct AIBinder_DeathRecipient;
using AIBinder_DeathRecipient_onBinderDied = void (*)(void* cookie);

AIBinder_DeathRecipient* AIBinder_DeathRecipient_new(AIBinder_DeathRecipient_onBinderDied onDied);
void AIBinder_DeathRecipient_delete(AIBinder_DeathRecipient* recipient);

// Each link gives at most one notice. A binder that is dead already is refused with STATUS_DEAD_OBJECT.
binder_status_t AIBinder_linkToDeath(AIBinder* binder, AIBinder_DeathRecipient* recipient, void* cookie);
binder_status_t AIBinder_unlinkToDeath(AIBinder* binder, AIBinder_DeathRecipient* recipient, void* cookie);

namespace ndk {

struct DeathRecipientDeleter {
    void operator()(AIBinder_DeathRecipient* recipient) const { AIBinder_DeathRecipient_delete(recipient); }
};
using ScopedAIBinder_DeathRecipient = std::unique_ptr<AIBinder_DeathRecipient, DeathRecipientDeleter>;

}  // namespace ndk
