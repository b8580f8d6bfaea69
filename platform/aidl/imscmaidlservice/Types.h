// What the connection manager's interfaces share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imscmaidlservice {

// The values without a name here only pass through from the modem.
enum class StatusCode : int32_t {
    kSuccess = 0,
    kFailure = 1,
    kOther = 13,
};

struct KeyValuePairStringType {
    int32_t key = 0;
    std::string value;
};

struct KeyValuePairBufferType {
    int32_t key = 0;
    std::vector<uint8_t> value;
};

struct ServiceListenerToken {
    int64_t value = 0;  // 0: the listener was refused
};

}  // namespace imscmaidlservice
