// Stands in front of glibc's allocator, for the module and the libraries too.
#include "bench/HeapMeter.h"

#include <malloc.h>

#include <algorithm>

// NOLINTBEGIN(bugprone-reserved-identifier): glibc's own names
extern "C" {
// The replacements below reach the real allocator by these names; calling malloc from inside
// malloc would recurse.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
}
// NOLINTEND(bugprone-reserved-identifier)

namespace {

thread_local bool tMetering = false;
// Signed, because work may free blocks that were allocated before metering began, which takes the
// count below zero.
thread_local ptrdiff_t tHeld = 0;
thread_local ptrdiff_t tPeak = 0;
thread_local size_t tBlocks = 0;

void* taken(void* block) {
    if (tMetering && block != nullptr) {
        ++tBlocks;
        // Counts the usable size, which can exceed the size asked for; returned() subtracts by the
        // same measure, so the two cancel.
        tHeld += static_cast<ptrdiff_t>(malloc_usable_size(block));
        tPeak = std::max(tPeak, tHeld);
    }
    return block;
}

// Has to run before the block is released, while its size can still be read. A null block counts
// as 0.
void* returned(void* block) {
    if (tMetering) {
        tHeld -= static_cast<ptrdiff_t>(malloc_usable_size(block));
    }
    return block;
}

}  // namespace

extern "C" {

void* malloc(size_t size) noexcept {
    return taken(__libc_malloc(size));
}

void* calloc(size_t count, size_t size) noexcept {
    return taken(__libc_calloc(count, size));
}

void* realloc(void* block, size_t size) noexcept {
    return taken(__libc_realloc(returned(block), size));
}

void free(void* block) noexcept {
    __libc_free(returned(block));
}
}

HeapUse heapUseOf(const std::function<void()>& work) {
    tHeld = tPeak = 0;
    tBlocks = 0;
    tMetering = true;
    work();
    tMetering = false;
    // If the work only freed an older block of 100 bytes, tHeld is -100 and is reported as 0.
    return {static_cast<size_t>(tPeak), static_cast<size_t>(std::max<ptrdiff_t>(tHeld, 0)), tBlocks};
}
