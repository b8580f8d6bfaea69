#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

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

    // Closes the gate as `close` does, and then makes `last`, the one call that passes a closed gate, so that it is
    // the last call that the clients hear: once every call under way on this gate has returned. Made inside a call to
    // a client, it waits for none of those: the thread whose call ends last makes `last` then, which may be after this
    // has returned, on another thread, so `last` owns what it uses.
    void closeWith(std::function<void()> last) {
        std::unique_lock lock(mLock);
        mClosed = true;
        if (!insideCall()) {
            mLeft.wait(lock, [&] { return mInFlight == 0; });
        } else if (mInFlight > 0) {
            mLast = mLast == nullptr ? std::move(last) : [first = std::move(mLast), then = std::move(last)] {
                first();
                then();
            };
            return;
        }
        ++mInFlight;
        lock.unlock();
        const Passage passage(*this);
        last();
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

    // The thread whose call ends last makes a last call left for it, with its own passage.
    void leave() {
        std::function<void()> last;
        {
            const std::lock_guard lock(mLock);
            if (--mInFlight > 0) {
                return;
            }
            if (mLast == nullptr) {
                mLeft.notify_all();
                return;
            }
            last = std::exchange(mLast, nullptr);
            ++mInFlight;
        }
        const Passage passage(*this);
        last();
    }

    // The calls to clients that the calling thread is inside, through every gate.
    static inline thread_local int tCallDepth = 0;

    mutable std::mutex mLock;  // guards mClosed, mInFlight and mLast
    std::condition_variable mLeft;
    int mInFlight = 0;  // the calls under way
    bool mClosed = false;
    std::function<void()> mLast;  // left by `closeWith` for the thread whose call ends last
};
