// What the per-SIM capability interfaces share.
#pragma once

#include <cstdint>

namespace uceaidlservice {

// The values without a name here only pass through from the modem.
enum class UceStatusCode : int32_t {
    kSuccess = 0,
    kFailure = 1,
    kNotSupported = 10,
    kServiceUp = 15,
    kServiceDown = 16,
    kOther = 17,
};

}  // namespace uceaidlservice
