#pragma once

#include <array>
#include <cstdint>

// The elements that are open while a document is read, innermost on top. Owns nothing; for one thread.
class XmlCodeGenStack {
public:
    static constexpr int32_t kCapacity = 100;

    // False when the stack is full and `entry` was dropped.
    bool push(void* entry);
    void pop();
    // NULL when the stack is empty.
    void* top() const;
    // The same, inline: the readers ask for every tag.
    void* innermost() const { return empty() ? top() : mSlots[mTop]; }

    bool empty() const { return mTop < 0; }
    int32_t size() const { return mTop + 1; }

private:
    std::array<void*, kCapacity> mSlots{};
    int32_t mTop = -1;
};
