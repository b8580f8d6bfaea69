// The checks of what capability clients hand the modem, over the shared rules of imsframework/ClientText.h. Each
// refusal writes one error line under the caller's tag. Any thread may call.
#pragma once

#include <string>
#include <vector>

#include "aidl/uceaidlservice/Types.h"

namespace uce {

// A contact to ask about: one bare SIP or tel URI that fits its field.
[[nodiscard]] bool acceptsUri(const std::string& uri, const char* tag);
// A contact that may be left out, as that of a publication: empty, or as above.
[[nodiscard]] bool acceptsUriOrNone(const std::string& uri, const char* tag);
// The contacts of one query, no more than one call may bring, each empty or as above.
[[nodiscard]] bool acceptsUris(const std::vector<std::string>& uris, const char* tag);
// Feature tags, no more than one call may bring, each fit for its field.
[[nodiscard]] bool acceptsTags(const std::vector<std::string>& tags, const char* tag);
// The device's own capabilities: their extension tags as above, and no more feature descriptions than tags.
[[nodiscard]] bool acceptsCapabilities(const uceaidlservice::CapabilityInfo& info, const char* tag);

}  // namespace uce
