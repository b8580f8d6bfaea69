// For hosts and tests: where the diagnostics records go.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace diag {

struct Record {
    uint16_t line = 0;
    uint16_t subsystemId = 0;
    uint32_t mask = 0;
    std::string fileName;
    std::string text;
};

// Like `logcat::setSink`.
void setSink(std::function<void(const Record&)> sink);

}  // namespace diag
