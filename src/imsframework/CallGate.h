#pragma once

#include <condition_variable>
#include <mutex>

// Lets a service's calls to its clients through until the service closes it. Any thread may call; no call is made
// under its lock.
//
// A close made outside every call to a client waits for the calls under way on other threads, so that none is under
// way once it returns. A close made on a thread that is inside a call to a client, through this gate or any other,
// waits for no thread: a thread that it would wait for may itself be inside a call that closes a gate this thread is
// passing. Either way no call passes a gate once its close has returned. So a thread that waits here is inside no
// call, and the threads that it waits for are each inside one, where a close never waits: no two closes wait for
// each other.
class CallGate {
public:
    CallGate() = default;
    CallGate(const CallGate&) = delete;
    CallGate& operator=(const CallGate&) = delete;

    // Makes `call` unless the gate is closed: whether it was made and returned true.
    template <typename Call>
    bool pass(Call call) {
        if (!enter()) {
            return false;
        }
        const Passage passage(*this);
        return call();
    }

    void close() {
        std::unique_lock lock(mLock);
        mClosed = true;
        if (!insideCall()) {
            mLeft.wait(lock, [&] { return mInFlight == 0; });
        }
    }

    // Closes the gate as `close` does, and then makes `last`, the one call that passes a closed gate: so that it is
    // the last call that the clients hear. Whether `last` returned true.
    template <typename Call>
    bool closeWith(Call last) {
        {
            std::unique_lock lock(mLock);
            mClosed = true;
            if (!insideCall()) {
                mLeft.wait(lock, [&] { return mInFlight == 0; });
            }
            ++mInFlight;
        }
        const Passage passage(*this);
        return last();
    }

    bool closed() const {
        const std::lock_guard lock(mLock);
        return mClosed;
    }

    // Whether the calling thread is inside a call that a gate let through.
    static bool insideCall() { return tCallDepth > 0; }

private:
    class Passage {
    public:
        explicit Passage(CallGate& gate) : mGate(gate) { ++tCallDepth; }
        ~Passage() {
            --tCallDepth;
            mGate.leave();
        }
        Passage(const Passage&) = delete;
        Passage& operator=(const Passage&) = delete;

    private:
        CallGate& mGate;
    };

    bool enter() {
        const std::lock_guard lock(mLock);
        if (mClosed) {
            return false;
        }
        ++mInFlight;
        return true;
    }

    void leave() {
        const std::lock_guard lock(mLock);
        if (--mInFlight == 0) {
            mLeft.notify_all();
        }
    }

    // The calls to clients that the calling thread is inside, through every gate.
    static inline thread_local int tCallDepth = 0;

    mutable std::mutex mLock;  // guards mClosed and mInFlight
    std::condition_variable mLeft;
    int mInFlight = 0;  // the calls under way
    bool mClosed = false;
};
