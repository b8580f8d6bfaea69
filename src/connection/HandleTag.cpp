#include "connection/HandleTag.h"

#include <bitset>
#include <mutex>

#include "imsframework/ImsLog.h"
#include "imsframework/RandomHandles.h"

namespace connection {

namespace {

constexpr size_t kTagCount = 256;

struct HeldTags {
    std::mutex lock;  // guards held
    std::bitset<kTagCount> held;
};

// Never destroyed, since owners may outlive the statics of this file.
HeldTags& heldTags() {
    static auto* const tags = new HeldTags;
    return *tags;
}

}  // namespace

HandleTag::HandleTag() {
    const uint8_t first = drawRandomByte();
    HeldTags& tags = heldTags();
    {
        const std::lock_guard lock(tags.lock);
        for (size_t step = 0; step < kTagCount && !mValue.has_value(); ++step) {
            const auto candidate = static_cast<uint8_t>(first + step);
            if (!tags.held.test(candidate)) {
                tags.held.set(candidate);
                mValue = candidate;
            }
        }
    }
    if (!mValue.has_value()) {
        IMS_LOG(kError, "HandleTag: no free handle tag, the owner gets no handles");
    }
}

HandleTag::~HandleTag() {
    if (mValue.has_value()) {
        HeldTags& tags = heldTags();
        const std::lock_guard lock(tags.lock);
        tags.held.reset(*mValue);
    }
}

}  // namespace connection
