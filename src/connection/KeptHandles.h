// The local handles that stay taken for answers still to come, and how long each is waited for.
#pragma once

#include <cstdint>
#include <map>

#include "connection/ClientShares.h"
#include "connection/Requests.h"
#include "imsframework/SipTimers.h"

namespace connection {

inline constexpr int64_t kAnswerWaitMillis = kSipTransactionTimeoutMillis;

// Now, on the clock that answer waits are measured by.
int64_t answerClockMillis();

// A request whose answer names a local handle, and when the wait for that answer ends.
struct Awaited {
    Request request;
    int64_t until = 0;
    Charge charge;  // what the client is charged for the handle while it is kept; given back with it
};

// The answer wait of a request that goes out now.
inline Awaited awaitedFromNow(const Request& request) {
    return {request, answerClockMillis() + kAnswerWaitMillis, nullptr};
}

// Handles kept taken, each until the answer to its request has come, the link to the modem is lost, or the wait is
// over; a handle's charge is given back then. A request whose wait ended that way is remembered for as long again, by
// its number alone, so that the answer, if it still comes, closes what it made. Not thread-safe: its owner guards it.
class KeptHandles {
public:
    void keep(uint64_t handle, const Awaited& awaited) { mKept.insert_or_assign(handle, awaited); }

    // Frees the handles whose wait is over, giving back their charges, and forgets the answers remembered long enough.
    void expire();

    // How many handles are still taken.
    size_t heldCount();
    // Whether `handle` is still taken, as of the latest count.
    bool holds(uint64_t handle) const;

    // True when `answered` is awaited under `handle`, or its wait ended unanswered: it has come now, and what it made
    // is to be closed. False for any other answer, which is not awaited, and changes nothing.
    bool release(uint64_t handle, const Request& answered);

    // The link to the modem is lost: every handle is free, and the answers are remembered as those whose wait ended.
    void lapseAll();
    // The wait for `awaited`, under a handle that is not kept, ended now: its answer is remembered as `lapseAll` says.
    void lapse(const Awaited& awaited) { lapse(awaited, answerClockMillis()); }

    // Moves the entries of `other` here.
    void merge(KeptHandles&& other);

    // How many answers may still come: those awaited and those remembered.
    size_t awaitedCount();

private:
    struct Lapsed {
        ClientCmdId command;
        int64_t forgottenAt;
    };

    void lapse(const Awaited& awaited, int64_t lapsedAt);

    std::map<uint64_t, Awaited> mKept;    // by handle
    std::map<Requester, Lapsed> mLapsed;  // by request number, which no other request has had
};

}  // namespace connection
