// Whether a text is one whole URI, as a request line or a header value takes it. Any thread may call.
#pragma once

#include <string_view>

namespace sip_utility {

// A tel URI by RFC 3966, or any other URI by the addr-spec of RFC 3261 (a scheme, ":", an optional user part and a
// host, with parameters and headers): bare, with no display name, no angle brackets and nothing after it.
bool isBareUri(std::string_view text);

}  // namespace sip_utility
