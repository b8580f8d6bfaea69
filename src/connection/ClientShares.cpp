#include "connection/ClientShares.h"

namespace connection {

Charge ClientShares::take(uid_t client) {
    {
        const std::lock_guard lock(mState->lock);
        size_t& held = mState->held[client];
        if (held == mState->perClient) {
            return nullptr;
        }
        ++held;
    }
    return {mState.get(), [state = mState, client](const void* /*state*/) {
                const std::lock_guard lock(state->lock);
                if (--state->held[client] == 0) {
                    state->held.erase(client);
                }
            }};
}

}  // namespace connection
