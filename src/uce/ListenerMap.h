#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace uce {

// The listeners of one service, by client handle. Safe to use from any thread; no listener is called or released
// under its lock.
template <typename Listener>
class ListenerMap {
public:
    // An existing entry under `handle` stays. A null listener is not entered.
    void add(int64_t handle, const std::shared_ptr<Listener>& listener) {
        if (listener != nullptr) {
            const std::lock_guard lock(mLock);
            mListeners.try_emplace(handle, listener);
        }
    }

    void remove(int64_t handle) {
        typename Map::node_type removed;
        const std::lock_guard lock(mLock);
        removed = mListeners.extract(handle);
    }

    void clear() {
        Map removed;
        const std::lock_guard lock(mLock);
        removed.swap(mListeners);
    }

    size_t size() const {
        const std::lock_guard lock(mLock);
        return mListeners.size();
    }

    // Calls `notify` on each listener in handle order, with no lock held, so it may call back. False when there was
    // no listener.
    template <typename Notify>
    bool forEach(Notify notify) const {
        const Map listeners = snapshot();
        for (const auto& [handle, listener] : listeners) {
            notify(*listener);
        }
        return !listeners.empty();
    }

private:
    using Map = std::map<int64_t, std::shared_ptr<Listener>>;

    Map snapshot() const {
        const std::lock_guard lock(mLock);
        return mListeners;
    }

    mutable std::mutex mLock;  // guards mListeners
    Map mListeners;
};

}  // namespace uce
