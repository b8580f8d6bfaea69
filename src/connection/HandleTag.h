// Tags for the handles of owners whose answers meet in one routing, so that a handle names one object in the process.
#pragma once

#include <cstdint>
#include <optional>

namespace connection {

// Holds, for its life, a tag that no other live `HandleTag` holds: a free one, searched from a random start, so that
// it says nothing of its owner. Any thread may make or destroy one.
class HandleTag {
public:
    // None, with a log line, when every tag is held.
    HandleTag();
    ~HandleTag();

    HandleTag(const HandleTag&) = delete;
    HandleTag& operator=(const HandleTag&) = delete;

    std::optional<uint8_t> value() const { return mValue; }

private:
    std::optional<uint8_t> mValue;
};

// A handle has the form 0xFFttnn: tt is its owner's tag, nn a counter of the owner's.
inline constexpr int kCounterBits = 8;

inline uint64_t generateHandle(uint8_t tag, uint8_t counter) {
    constexpr uint64_t kPrefix = 0xFF0000;
    return kPrefix | uint64_t{tag} << kCounterBits | counter;
}

// The tag that a handle was made with.
inline uint8_t tagOfHandle(uint64_t handle) {
    return static_cast<uint8_t>(handle >> kCounterBits);
}

}  // namespace connection
