// Keeps a counted round's instructions from depending on where the stack begins.
#pragma once

#include <cstdint>

// Runs `work` on the calling thread with its stack at the same offset within a page however deep the stack begins.
// What lies above main's frame (the program's arguments and environment, and the working directory that valgrind adds
// to them) moves where the stack begins, and with it the alignment of every buffer on the stack, which decides how many
// instructions the string and memory routines spend on them.
template <typename Work>
[[gnu::noinline]] int onSteadyStack(Work work) {
    constexpr uintptr_t kPage = 4096;
    const uintptr_t depthInPage = reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) % kPage;
    char* const padding = static_cast<char*>(__builtin_alloca(depthInPage));
    asm volatile("" : : "r"(padding) : "memory");  // so that the padding is not optimised away
    return work();
}
