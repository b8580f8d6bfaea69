#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

// How long a test waits for something that must happen.
inline constexpr std::chrono::seconds kPatience{20};

// Collects what other threads report, for the test's thread to wait on and look at.
template <typename Item>
class Inbox {
public:
    void add(Item item) {
        const std::lock_guard lock(mMutex);
        mItems.push_back(std::move(item));
        mChanged.notify_all();
    }

    std::vector<Item> all() const {
        const std::lock_guard lock(mMutex);
        return mItems;
    }

    // Everything since the last `take`.
    std::vector<Item> take() {
        const std::lock_guard lock(mMutex);
        return std::exchange(mItems, {});
    }

    [[nodiscard]] bool waitForCount(size_t count) const {
        std::unique_lock lock(mMutex);
        return mChanged.wait_for(lock, kPatience, [&] { return mItems.size() >= count; });
    }

    template <typename Predicate>
    [[nodiscard]] bool waitForOne(Predicate matches) const {
        std::unique_lock lock(mMutex);
        return mChanged.wait_for(lock, kPatience, [&] { return std::any_of(mItems.begin(), mItems.end(), matches); });
    }

private:
    mutable std::mutex mMutex;  // guards mItems
    mutable std::condition_variable mChanged;
    std::vector<Item> mItems;
};
