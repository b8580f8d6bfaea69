// The handles and tokens that the connection services give to clients, and the table that they are looked up in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace connection {

inline constexpr uint64_t kNoHandle = 0;
inline constexpr size_t kHandlesPerOwner = 256;

// 0xFFttnn: tt is the low byte of the owner's address, nn the counter.
inline uint64_t generateHandle(const void* owner, uint8_t counter) {
    constexpr uint64_t kPrefix = 0xFF0000;
    const auto tag = static_cast<uint8_t>(reinterpret_cast<uintptr_t>(owner));
    return kPrefix | tag * kHandlesPerOwner | counter;
}

// Shares ownership of up to kHandlesPerOwner objects, none of them null. Any thread may call.
//
// One mutex guards the table: its own, or one that its owner names and lends. Objects leave the table as references,
// so they are called and released with no lock held. The functions passed in run under the lock: they call no
// listener and do not use the table.
template <typename Object>
class HandleTable {
public:
    using Pointer = std::shared_ptr<Object>;
    using Entries = std::map<uint64_t, Pointer>;

    // `owner` only lends its address to the handles.
    explicit HandleTable(const void* owner) : mOwner(owner), mLock(mOwnLock) {}

    // Guarded by `lock`, which outlives the table. Nobody calls the table while holding it.
    HandleTable(const void* owner, std::mutex& lock) : mOwner(owner), mLock(lock) {}

    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    // Stores what `make(handle)` returns under a free handle. kNoHandle, without a call, when all are taken.
    template <typename Make>
    uint64_t addMade(Make make) {
        const std::lock_guard lock(mLock);
        if (mEntries.size() == kHandlesPerOwner) {
            return kNoHandle;
        }
        auto counter = static_cast<uint8_t>(mEntries.size() + 1);
        while (mEntries.contains(generateHandle(mOwner, counter))) {
            ++counter;
        }
        const uint64_t handle = generateHandle(mOwner, counter);
        mEntries.emplace(handle, make(handle));
        return handle;
    }

    uint64_t add(const Pointer& object) {
        return addMade([&](uint64_t /*handle*/) { return object; });
    }

    // Null for an unknown handle.
    Pointer find(uint64_t handle) const {
        const std::lock_guard lock(mLock);
        const auto found = mEntries.find(handle);
        return found != mEntries.end() ? found->second : nullptr;
    }

    // The first object in handle order for which `matches(object)` holds, or null.
    template <typename Predicate>
    Pointer findIf(Predicate matches) const {
        const std::lock_guard lock(mLock);
        for (const auto& [handle, object] : mEntries) {
            if (matches(*object)) {
                return object;
            }
        }
        return nullptr;
    }

    // Removes an object and returns it. Null for an unknown handle, or when `matches(object)` does not hold.
    template <typename Predicate>
    Pointer take(uint64_t handle, Predicate matches) {
        const std::lock_guard lock(mLock);
        const auto found = mEntries.find(handle);
        if (found == mEntries.end() || !matches(*found->second)) {
            return nullptr;
        }
        return std::move(mEntries.extract(found).mapped());
    }

    Pointer take(uint64_t handle) { return take(handle, anyObject); }

    // Removes the objects for which `matches(object)` holds and returns them.
    template <typename Predicate>
    Entries takeAll(Predicate matches) {
        Entries taken;
        const std::lock_guard lock(mLock);
        for (auto entry = mEntries.begin(); entry != mEntries.end();) {
            const auto current = entry++;
            if (matches(*current->second)) {
                taken.insert(mEntries.extract(current));
            }
        }
        return taken;
    }

    Entries takeAll() { return takeAll(anyObject); }

    // A copy to walk, which later changes of the table do not touch.
    Entries entries() const {
        const std::lock_guard lock(mLock);
        return mEntries;
    }

    size_t size() const {
        const std::lock_guard lock(mLock);
        return mEntries.size();
    }

private:
    static bool anyObject(const Object& /*object*/) { return true; }

    const void* const mOwner;
    std::mutex mOwnLock;
    std::mutex& mLock;  // guards mEntries
    Entries mEntries;
};

}  // namespace connection
