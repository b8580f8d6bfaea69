#pragma once

#include <cstddef>
#include <functional>

// The most heap that `work` holds at one time on this thread, in bytes, as glibc's allocator hands it out.
size_t peakHeapOf(const std::function<void()>& work);
