// For tests: time that passes at once, so that what waits for a while can be seen to end without waiting.
#pragma once

#include <cstdint>

namespace clockcontrol {

// Moves `android::uptimeMillis` on by `milliseconds`, which is not negative, for every later reading.
void advance(int64_t milliseconds);

}  // namespace clockcontrol
