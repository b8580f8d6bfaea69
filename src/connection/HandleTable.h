// The handles and tokens that the connection services give to clients, and the table that they are looked up in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "connection/ClientShares.h"
#include "connection/HandleTag.h"
#include "connection/KeptHandles.h"
#include "connection/LateAnswers.h"
#include "connection/Requests.h"
#include "imsframework/RandomHandles.h"

namespace connection {

inline constexpr uint64_t kNoHandle = 0;
inline constexpr size_t kHandlesPerOwner = size_t{1} << kCounterBits;

// kLocal: a random tag, for handles that are only looked up in their own table. kUniqueInProcess: no other such
// table that lives at the same time has the tag, for handles by which the modem's answers are routed across owners.
// Without a free tag the table is full from the start. Neither tag says anything of the owner.
enum class Tagging : bool { kLocal, kUniqueInProcess };

// Shares ownership of up to `capacity` objects, at most kHandlesPerOwner, none of them null. Any thread may call.
//
// An object may leave the table with its handle kept taken, for an answer still on its way that names the handle: it
// must not reach the object given the handle next. The handle counts as held until `release` with the request that
// the answer answers, `lapseAll`, or the end of the answer's wait (`KeptHandles`), also once its owner is gone: a
// table whose tag is unique in the process hands its kept handles and its tag to `LateAnswers` then.
//
// One mutex guards the table: its own, or one that its owner names and lends. Objects leave the table as references,
// so they are called and released with no lock held. The functions passed in run under the lock: they call no
// listener and do not use the table.
template <typename Object>
class HandleTable {
public:
    using Pointer = std::shared_ptr<Object>;
    using Entries = std::map<uint64_t, Pointer>;
    using KeptFor = std::optional<Awaited>;

    explicit HandleTable(size_t capacity = kHandlesPerOwner)
        : mTag(drawRandomByte()), mCapacity(capacity), mLock(mOwnLock) {}

    // Guarded by `lock`, which outlives the table. Nobody calls the table while holding it.
    HandleTable(std::mutex& lock, Tagging tagging, size_t capacity = kHandlesPerOwner)
        : mClaim(claim(tagging)), mTag(mClaim ? mClaim->value() : drawRandomByte()), mCapacity(capacity), mLock(lock) {}

    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    // Stores what `make(handle)` returns under a free handle. kNoHandle, without a call, when `capacity` handles are
    // taken or the table has been abandoned or closed.
    template <typename Make>
    uint64_t addMade(Make make) {
        const std::lock_guard lock(mLock);
        const size_t held = mEntries.size() + mKept.heldCount();
        if (!mTag.has_value() || held >= mCapacity || held == kHandlesPerOwner || mAdopter != nullptr || mClosed) {
            return kNoHandle;
        }
        auto counter = static_cast<uint8_t>(held + 1);
        while (mEntries.contains(generateHandle(*mTag, counter)) || mKept.holds(generateHandle(*mTag, counter))) {
            ++counter;
        }
        const uint64_t handle = generateHandle(*mTag, counter);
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

    // Removes an object and returns it. Null for an unknown handle, or when `matches(object)` does not hold. Its
    // handle stays taken until the answer to the request that `keepsHandle(object)` returns, if it returns one.
    template <typename Predicate, typename KeepsHandle = KeptFor (*)(Object&)>
    Pointer take(uint64_t handle, Predicate matches, KeepsHandle keepsHandle = keepsNone) {
        const std::lock_guard lock(mLock);
        const auto found = mEntries.find(handle);
        if (found == mEntries.end() || !matches(*found->second)) {
            return nullptr;
        }
        return std::move(extract(found, keepsHandle).mapped());
    }

    Pointer take(uint64_t handle) { return take(handle, anyObject); }

    // Removes the objects for which `matches(object)` holds and returns them. Their handles stay taken as `take` says.
    template <typename Predicate, typename KeepsHandle = KeptFor (*)(Object&)>
    Entries takeAll(Predicate matches, KeepsHandle keepsHandle = keepsNone) {
        Entries taken;
        const std::lock_guard lock(mLock);
        for (auto entry = mEntries.begin(); entry != mEntries.end();) {
            const auto current = entry++;
            if (matches(*current->second)) {
                taken.insert(extract(current, keepsHandle));
            }
        }
        return taken;
    }

    Entries takeAll() { return takeAll(anyObject); }

    // Frees a handle that `take` or `takeAll` kept taken for the answer to `answered`, and says whether it was one, or
    // one whose wait ended unanswered (`KeptHandles::release`): the caller then closes what the answer made. Nothing
    // for any other.
    bool release(uint64_t handle, const Request& answered) {
        const std::lock_guard lock(mLock);
        if (mAdopter != nullptr) {
            return mAdopter->release(handle, answered);
        }
        return mKept.release(handle, answered);
    }

    // Frees the kept handles whose wait is over, and gives back their charges, which otherwise go only when the table
    // is next used: for an owner that checks a client's share before it adds.
    void expire() {
        const std::lock_guard lock(mLock);
        mKept.expire();
    }

    // The link to the modem is lost, and with it every wait for an answer: every kept handle is free, and so is every
    // wait that `endsWait(handle, object)` returns for an object that stays; an answer that still comes is told apart
    // as `release` says. The objects that it passed to `endsWait`, which an object added later is not among.
    template <typename EndsWait = KeptFor (*)(uint64_t, Object&)>
    Entries lapseAll(EndsWait endsWait = endsNoWait) {
        const std::lock_guard lock(mLock);
        mKept.lapseAll();
        for (const auto& [handle, object] : mEntries) {
            if (const KeptFor awaited = endsWait(handle, *object)) {
                mKept.lapse(*awaited);
            }
        }
        return mEntries;
    }

    // Removes every object, and gives no handle from now on: for an owner that has ended, whose client may still hold
    // the handles that it gave, so that none of them names something else.
    Entries closeTable() {
        const std::lock_guard lock(mLock);
        mClosed = true;
        return std::exchange(mEntries, {});
    }

    // For an owner that is going: its kept handles, and the tag that they were made with, go to `adopter`, which
    // outlives the table, and the table gives no new handle. `release` goes on freeing them, through `adopter`. The
    // owner's client stays charged `charge` while the tag is held.
    void abandonTo(LateAnswers& adopter, Charge charge = nullptr) {
        const std::lock_guard lock(mLock);
        if (mClaim != nullptr) {
            adopter.adopt(std::move(mClaim), std::exchange(mKept, {}), std::move(charge));
        }
        mAdopter = &adopter;
    }

    // A copy to walk, which later changes of the table do not touch.
    Entries entries() const {
        const std::lock_guard lock(mLock);
        return mEntries;
    }

    size_t size() const {
        const std::lock_guard lock(mLock);
        return mEntries.size();
    }

    // A `matches` for every object.
    static bool anyObject(const Object& /*object*/) { return true; }

private:
    static KeptFor keepsNone(Object& /*object*/) { return std::nullopt; }
    static KeptFor endsNoWait(uint64_t /*handle*/, Object& /*object*/) { return std::nullopt; }
    static std::unique_ptr<HandleTag> claim(Tagging tagging) {
        return tagging == Tagging::kUniqueInProcess ? std::make_unique<HandleTag>() : nullptr;
    }

    // With mLock held.
    template <typename KeepsHandle>
    typename Entries::node_type extract(typename Entries::iterator entry, KeepsHandle keepsHandle) {
        if (const KeptFor awaited = keepsHandle(*entry->second)) {
            mKept.keep(entry->first, *awaited);
        }
        return mEntries.extract(entry);
    }

    std::unique_ptr<const HandleTag> mClaim;  // only for a tag that is unique in the process; guarded by mLock
    const std::optional<uint8_t> mTag;
    const size_t mCapacity;
    std::mutex mOwnLock;
    std::mutex& mLock;  // guards mEntries, mKept, mAdopter and mClosed
    Entries mEntries;
    KeptHandles mKept;                // the handles of objects that left, taken until released
    LateAnswers* mAdopter = nullptr;  // once abandoned
    bool mClosed = false;             // by `closeTable`
};

}  // namespace connection
