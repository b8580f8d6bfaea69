/*
 * Turns a version text into its whole part, capped before the cast: "5.1" gives 5, "1e12" gives
 * 2147483647.
 */
#include "imsframework/ModemValues.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

uint32_t majorVersionOf(const std::string& text) {
    constexpr double kHighest = std::numeric_limits<int32_t>::max();
    const double version = std::atof(text.c_str());
    return version > 0 ? static_cast<uint32_t>(std::min(version, kHighest)) : 0;  // NaN is not above 0 either
}
