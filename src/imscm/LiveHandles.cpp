/*
 * Draws random handles until one is new to the live set, and ties its removal to a hold that keeps
 * the set itself alive too.
 */
#include "imscm/ServiceData.h"
#include "imsframework/RandomHandles.h"

LiveHandles::Held LiveHandles::draw() {
    uint64_t handle = 0;
    {
        const std::lock_guard lock(mState->lock);
        do {
            handle = drawServiceHandle();
        } while (!mState->live.insert(handle).second);
    }
    return {handle, std::shared_ptr<const void>(mState.get(), [state = mState, handle](const void* /*state*/) {
                const std::lock_guard lock(state->lock);
                state->live.erase(handle);
            })};
}
