// Each client's share of something that all clients draw from, counted by the client's user id. Any thread may call.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>

namespace connection {

// A part of one client's share, given back when the last copy goes. It may outlive its `ClientShares`.
using Charge = std::shared_ptr<const void>;

class ClientShares {
public:
    explicit ClientShares(size_t perClient) : mState(std::make_shared<State>(perClient)) {}

    // A part of the share of `client`; null when the client holds its whole share.
    Charge take(uid_t client);

    size_t perClient() const { return mState->perClient; }

private:
    struct State {
        explicit State(size_t limit) : perClient(limit) {}

        const size_t perClient;
        std::mutex lock;               // guards held
        std::map<uid_t, size_t> held;  // only clients that hold some
    };

    const std::shared_ptr<State> mState;
};

}  // namespace connection
