// What the connection manager's interfaces share.
#pragma once

#include <cstdint>

namespace imscmaidlservice {

// The values without a name here only pass through from the modem.
enum class StatusCode : int32_t {
    kSuccess = 0,
    kFailure = 1,
    kOther = 13,
};

}  // namespace imscmaidlservice
