#include "connection/Inflation.h"

#include <utility>

#include "imsframework/ImsLog.h"
#include "imsframework/Malloced.h"
#include "sip_utility/src/xrSipUtils.h"

namespace connection {

std::string inflate(std::string_view stream) {
    if (!std::in_range<uint16_t>(stream.size())) {
        IMS_LOG(kError, "a gzip stream of %zu bytes is too long to inflate", stream.size());
        return {};
    }
    char* out = nullptr;
    const unsigned int length = DeCompressGzipData(stream.data(), static_cast<uint16_t>(stream.size()), &out);
    const Malloced<char> inflated(out);
    return inflated != nullptr ? std::string(inflated.get(), length) : std::string();
}

std::vector<uint8_t> inflateMessage(const char* tag, const std::vector<uint8_t>& stream) {
    if (stream.empty()) {
        IMS_LOG(kError, "%s::ExtractGzipContent Given empty buffer.", tag);
        return {};
    }
    const std::string message = inflate(asText(stream));
    if (message.empty()) {
        IMS_LOG(kError, "%s::ExtractGzipContent DeCompressGzipData() failed", tag);
        return {};
    }
    IMS_LOG(kFlow, "%s::ExtractGzipContent iUnzipContentLen = %d", tag, static_cast<int>(message.size()));
    return {message.c_str(), message.c_str() + message.size() + 1};
}

}  // namespace connection
