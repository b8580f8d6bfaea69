// Tags for the handles of owners whose answers meet in one routing, so that a handle names one object in the process.
#pragma once

#include <cstdint>
#include <optional>

namespace connection {

// Holds, for its life, a tag that no other live `HandleTag` holds: the low byte of the owner's address when that is
// free, else the next free value. Any thread may make or destroy one.
class HandleTag {
public:
    // None, with a log line, when every tag is held.
    explicit HandleTag(const void* owner);
    ~HandleTag();

    HandleTag(const HandleTag&) = delete;
    HandleTag& operator=(const HandleTag&) = delete;

    std::optional<uint8_t> value() const { return mValue; }

private:
    std::optional<uint8_t> mValue;
};

// The tag that a handle of the form 0xFFttnn was made with.
inline uint8_t tagOfHandle(uint64_t handle) {
    constexpr int kCounterBits = 8;
    return static_cast<uint8_t>(handle >> kCounterBits);
}

}  // namespace connection
