#include "uce/ModemRecords.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "imsframework/ImsLog.h"
#include "uce/PresCapWrapper.h"

namespace uce {

bool lend(const char* text, LentText& field) {
    if (text == nullptr) {
        return true;
    }
    const size_t length = std::strlen(text) + 1;
    if (length > std::numeric_limits<decltype(field.length)>::max()) {
        IMS_LOG(kError, "a text of %zu bytes is too long for the modem", length);
        return false;
    }
    field = {static_cast<uint16_t>(length), text};
    return true;
}

bool lendUnlessEmpty(const std::string& text, LentText& field) {
    return text.empty() || lend(text.c_str(), field);
}

bool packExtensions(const CapabilityWrapper& capabilities, PackedTags& extensions) {
    extensions = {};
    unsigned char* bytes = nullptr;
    const bool fits = capabilities.getExtCaps(&bytes, &extensions.count, &extensions.length);
    const std::unique_ptr<unsigned char[]> owner(bytes);
    extensions.buffer.assign(bytes, bytes + extensions.length);
    return fits;
}

bool packPublication(const PresCapWrapper& publication, RCS_IPC_PUBLISHMYCAP& record) {
    return lend(publication.contactUri.c_str(), record.uri) && packCapabilities(publication.capabilities, record);
}

CapabilityWrapper unpackCapabilities(uint32_t mask, const PackedTags& extensions) {
    const auto length = static_cast<uint16_t>(std::min<size_t>(extensions.length, extensions.buffer.size()));
    CapabilityWrapper capabilities;
    capabilities.fillCapMask(mask);
    capabilities.fillExtCaps(extensions.buffer.data(), extensions.count, length);
    return capabilities;
}

}  // namespace uce
