#pragma once

#include <cstddef>

// Copies the smaller of the two sizes and returns it. The areas must not overlap.
size_t memscpy(void* dst, size_t dstSize, const void* src, size_t srcSize);
