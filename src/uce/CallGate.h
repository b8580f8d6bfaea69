#pragma once

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace uce {

// Lets a service's calls to its clients through until the service closes it. Closing waits for the calls under way
// on other threads, so that none is made once it returns; those of the closing thread, inside one of which it may
// close, are not waited for. Any thread may call; no call is made under its lock.
class CallGate {
public:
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
        mLeft.wait(lock, [&] {
            return std::ranges::all_of(mInFlight,
                                       [](std::thread::id thread) { return thread == std::this_thread::get_id(); });
        });
    }

    bool closed() const {
        const std::lock_guard lock(mLock);
        return mClosed;
    }

private:
    class Passage {
    public:
        explicit Passage(CallGate& gate) : mGate(gate) {}
        ~Passage() { mGate.leave(); }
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
        mInFlight.push_back(std::this_thread::get_id());
        return true;
    }

    void leave() {
        const std::lock_guard lock(mLock);
        mInFlight.erase(std::ranges::find(mInFlight, std::this_thread::get_id()));
        mLeft.notify_all();
    }

    mutable std::mutex mLock;  // guards mClosed and mInFlight
    std::condition_variable mLeft;
    std::vector<std::thread::id> mInFlight;  // the thread of each call under way
    bool mClosed = false;
};

}  // namespace uce
