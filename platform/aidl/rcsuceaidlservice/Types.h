// What the per-slot capability interfaces share.
#pragma once

#include <cstdint>
#include <string>

namespace rcsuceaidlservice {

// The values without a name here only pass through from the modem.
enum class UceStatusCode : int32_t { kAccepted = -1, kOther = 0, kFailure = 1, kInvalidDocument = 5 };

enum class ServiceStatus : int32_t { kAvailable = 0, kUnavailable = 1 };

struct SipResponse {
    uint16_t code = 0;
    std::string reasonPhrase{};
    std::string reasonHeader{};
};

}  // namespace rcsuceaidlservice
