// What the connections of a service that is gone left with the modem: the answers to their creation that are still to
// come. Whoever outlives the services holds one.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "connection/ClientShares.h"
#include "connection/HandleTag.h"
#include "connection/KeptHandles.h"
#include "connection/Requests.h"
#include "modem/RcsProxy.h"

namespace connection {

// Takes over, from a handle table whose owner is going, the tag and the handles that answers still to come name. The
// tag stays held until the last of those handles is free (`KeptHandles`), so that no other table gives out those
// handles meanwhile. A creation answer that comes for one of them, or later, has the modem's connection closed. It
// listens to the proxy for all its life, which the proxy outlives. Any thread may call.
class LateAnswers final : public RcsRespIndListener {
public:
    explicit LateAnswers(RcsProxy& proxy);
    ~LateAnswers() override;

    LateAnswers(const LateAnswers&) = delete;
    LateAnswers& operator=(const LateAnswers&) = delete;

    // Nothing for an empty `handles`. The owner's client stays charged `charge` until the tag is let go. An owner
    // hands them over while it still hears the modem, and stops hearing it
    // after; an answer that the proxy had begun to hand out meanwhile may reach neither, and is taken from what this
    // heard last when it answers the very request that a handle waits for.
    void adopt(std::unique_ptr<const HandleTag> tag, KeptHandles handles, Charge charge = nullptr);
    // True when the answer to `answered` naming `handle` was awaited, or its wait ended: it has come, and the handle is
    // free from now on.
    bool release(uint64_t handle, const Request& answered);
    // Lets the tags go whose handles are all free, so that new owners may have them.
    void expire();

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
    // The handles of one owner that is gone, under its tag.
    struct Adopted {
        std::unique_ptr<const HandleTag> tag;
        KeptHandles handles;
        Charge charge;
    };

    // Frees the handle that `answer` names if it was awaited, and closes the modem's connection that it made; false
    // when it was not awaited.
    bool settle(const Answer& answer);
    // With mLock held.
    bool releaseLocked(uint64_t handle, const Request& answered);
    std::vector<std::unique_ptr<const HandleTag>> expireLocked();

    RcsProxy& mProxy;
    std::mutex mLock;                     // guards mAdopted, mForgotten and mLastHeard
    std::map<uint8_t, Adopted> mAdopted;  // by tag
    KeptHandles mForgotten;               // the answers whose wait ended, of owners whose tags have gone
    std::optional<Answer> mLastHeard;  // the message that the delivery thread handed out last, if it was such an answer
};

}  // namespace connection
