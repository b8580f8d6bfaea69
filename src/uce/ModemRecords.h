// Moves texts and capabilities into and out of the modem's records. Any thread may call.
//
// The functions that return bool give false, with a log line, for something too long for its 16-bit field; the
// record is then unfit to be sent. A record points to the texts lent to it, which must outlive the encoder's call.
#pragma once

#include <string>

#include "modem/CapabilityMessages.h"
#include "uce/CapabilityWrapper.h"

class PresCapWrapper;

namespace uce {

// A null text leaves the field empty.
[[nodiscard]] bool lend(const char* text, LentText& field);
// So does an empty one here.
[[nodiscard]] bool lendUnlessEmpty(const std::string& text, LentText& field);

[[nodiscard]] bool packExtensions(const CapabilityWrapper& capabilities, PackedTags& extensions);

// Sets the mask and the extension tags of `record`.
template <typename Record>
[[nodiscard]] bool packCapabilities(const CapabilityWrapper& capabilities, Record& record) {
    record.capabilityMask = capabilities.getCapabilityMask();
    return packExtensions(capabilities, record.extensions);
}

[[nodiscard]] bool packPublication(const PresCapWrapper& publication, RCS_IPC_PUBLISHMYCAP& record);

CapabilityWrapper unpackCapabilities(uint32_t mask, const PackedTags& extensions);

}  // namespace uce
