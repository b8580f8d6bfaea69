// Inflates what the modem sends compressed. Any thread may call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace connection {

// Empty for a stream that is corrupt or longer than the 65,535 bytes that the inflater takes.
std::string inflate(std::string_view stream);

// A compressed SIP message, inflated and followed by one NUL; empty on failure. `tag` begins the log lines.
std::vector<uint8_t> inflateMessage(const char* tag, const std::vector<uint8_t>& stream);

inline std::string_view asText(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace connection
