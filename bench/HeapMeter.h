#pragma once

#include <cstddef>
#include <functional>

// What `work` takes of the heap on this thread, as glibc's allocator hands it out.
struct HeapUse {
    size_t peak = 0;    // the most bytes held at one time
    size_t held = 0;    // the bytes still held when it returns
    size_t blocks = 0;  // the blocks allocated, whether freed again or not
};

HeapUse heapUseOf(const std::function<void()>& work);

inline size_t peakHeapOf(const std::function<void()>& work) {
    return heapUseOf(work).peak;
}
