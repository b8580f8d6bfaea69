#include "imsframework/memscpy.h"

#include <algorithm>
#include <cstring>

size_t memscpy(void* dst, size_t dstSize, const void* src, size_t srcSize) {
    const size_t count = std::min(dstSize, srcSize);
    if (count > 0) {  // an empty area may be null, which memcpy does not allow
        std::memcpy(dst, src, count);
    }
    return count;
}
