#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "imsframework/CallGate.h"

namespace uce {

// The listeners of one service, by client handle. Safe to use from any thread; no listener is called or released
// under its lock.
template <typename Listener>
class ListenerMap {
public:
    // It holds at most `capacity` listeners, counting those that places are held for.
    explicit ListenerMap(size_t capacity) : mCapacity(capacity) {}

    // Holds a place for a listener that `add` is to enter later; false when the map has no room.
    bool hold() {
        const std::lock_guard lock(mLock);
        if (mListeners.size() + mHeld >= mCapacity) {
            return false;
        }
        ++mHeld;
        return true;
    }

    // An existing entry under `handle` stays. A null listener is not entered, nor any once the map is closed, nor
    // one without a place (`held`) when the map has no room. `held`: it fills the place that `hold` gave, or gives it
    // back.
    void add(int64_t handle, const std::shared_ptr<Listener>& listener, bool held = false) {
        const std::lock_guard lock(mLock);
        if (held && mHeld > 0) {
            --mHeld;
        } else if (mListeners.size() + mHeld >= mCapacity) {
            return;
        }
        if (listener != nullptr && !mCalls.closed()) {
            mListeners.try_emplace(handle, listener);
        }
    }

    void remove(int64_t handle) {
        typename Map::node_type removed;
        const std::lock_guard lock(mLock);
        removed = mListeners.extract(handle);
    }

    // Forgets every listener and takes none from now on: once this returns, no call to a listener begins. Made
    // outside every call to a client, it waits for the calls under way on other threads (CallGate).
    void close() {
        mCalls.close();
        Map removed;
        const std::lock_guard lock(mLock);
        removed.swap(mListeners);
    }

    size_t size() const {
        const std::lock_guard lock(mLock);
        return mListeners.size();
    }

    // Makes each of the calls of `notify` in turn on each listener in handle order, with no lock held, so that a
    // listener may call back; each call passes the gate on its own, so that once the map is closed, or a listener
    // removed, no call to it begins. A failed call does not stop the next. The number of listeners that every call
    // reached: each `notify` returns its call's status.
    template <typename... Notify>
    size_t forEach(Notify... notify) const {
        size_t reached = 0;
        for (const auto& [handle, listener] : snapshot()) {
            const auto tell = [&, &handle = handle, &listener = listener](auto& call) {
                return mCalls.pass([&] { return holds(handle, listener) && call(*listener).isOk(); });
            };
            const std::array<bool, sizeof...(Notify)> made{tell(notify)...};
            if (std::ranges::all_of(made, std::identity{})) {
                ++reached;
            }
        }
        return reached;
    }

private:
    using Map = std::map<int64_t, std::shared_ptr<Listener>>;

    bool holds(int64_t handle, const std::shared_ptr<Listener>& listener) const {
        const std::lock_guard lock(mLock);
        const auto found = mListeners.find(handle);
        return found != mListeners.end() && found->second == listener;
    }

    Map snapshot() const {
        const std::lock_guard lock(mLock);
        return mListeners;
    }

    const size_t mCapacity;
    mutable std::mutex mLock;  // guards mListeners and mHeld
    Map mListeners;
    size_t mHeld = 0;  // places held for listeners to come
    mutable CallGate mCalls;
};

}  // namespace uce
