// What the connections of a service that is gone left with the modem: the answers to their creation that are still to
// come. Whoever outlives the services holds one.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "connection/HandleTag.h"
#include "connection/Requests.h"
#include "modem/RcsProxy.h"

namespace connection {

// Takes over, from a handle table whose owner is going, the tag and the handles that answers still to come name. The
// tag stays held until the last of those answers has come, so that no other table gives out those handles meanwhile.
// A creation answer that comes for one of them has the modem's connection closed. It listens to the proxy for all
// its life, which the proxy outlives. Any thread may call.
class LateAnswers final : public RcsRespIndListener {
public:
    // Handles, with the request whose answer frees each.
    using Kept = std::map<uint64_t, Request>;

    explicit LateAnswers(RcsProxy& proxy);
    ~LateAnswers() override;

    LateAnswers(const LateAnswers&) = delete;
    LateAnswers& operator=(const LateAnswers&) = delete;

    // Nothing for an empty `handles`. An owner hands them over while it still hears the modem, and stops hearing it
    // after; an answer that the proxy had begun to hand out meanwhile may reach neither, and is taken from what this
    // heard last when it answers the very request that a handle waits for.
    void adopt(std::unique_ptr<const HandleTag> tag, const Kept& handles);
    // True when the answer to `answered` naming `handle` was awaited: it has come, and the handle is free from now on.
    bool release(uint64_t handle, const Request& answered);

    // On the delivery thread.
    void NotifyIpcResponse(RcsIpcResponse* response) override;
    void NotifyIpcIndication(RcsIpcIndication* indication) override;

private:
    // An answer to a creation or to its verification, which names a local handle.
    struct Answer {
        Request answered;
        uint64_t handle;
        uint64_t modemHandle;  // the creation's, or 0
        eInstanceID2 instance;
    };
    struct Awaited {
        Request answered;
        std::shared_ptr<const HandleTag> tag;  // each handle holds a share
    };

    // Frees the handle that `answer` names if it was awaited, and closes the modem's connection that it made; false
    // when it was not awaited.
    bool settle(const Answer& answer);
    // With mLock held.
    bool awaits(const Answer& answer) const;

    RcsProxy& mProxy;
    std::mutex mLock;  // guards mAwaited and mLastHeard
    std::map<uint64_t, Awaited> mAwaited;
    std::optional<Answer> mLastHeard;  // the message that the delivery thread handed out last, if it was such an answer
};

}  // namespace connection
