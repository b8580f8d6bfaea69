#pragma once

#include <array>
#include <cstdint>

// The elements that are open while a document is read, innermost on top. Owns nothing; for one thread.
class XmlCodeGenStack {
public:
    static constexpr int32_t kCapacity = 100;

    // False when the stack is full and `entry` was dropped. Inline, as `pop`: the readers push and pop for every
    // element, and only the full or empty stack, which writes a line, leaves the inline path.
    bool push(void* entry) {
        if (size() == kCapacity) [[unlikely]] {
            return refuseFull();
        }
        mSlots[++mTop] = entry;
        return true;
    }
    void pop() {
        if (empty()) [[unlikely]] {
            refuseEmpty();
            return;
        }
        --mTop;
    }
    // NULL when the stack is empty. Inline: the readers ask for every tag.
    void* top() const { return empty() ? refuseTop() : mSlots[mTop]; }

    bool empty() const { return mTop < 0; }
    int32_t size() const { return mTop + 1; }

private:
    [[gnu::cold]] static bool refuseFull();
    [[gnu::cold]] static void refuseEmpty();
    [[gnu::cold]] static void* refuseTop();

    std::array<void*, kCapacity> mSlots{};
    int32_t mTop = -1;
};
