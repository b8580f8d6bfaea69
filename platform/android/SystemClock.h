// Stand-in for the device's monotonic clock. Any thread may call.
#pragma once

#include <cstdint>

namespace android {

// Milliseconds since an arbitrary start, never going back.
int64_t uptimeMillis();

}  // namespace android
