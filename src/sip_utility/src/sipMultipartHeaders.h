// The MIME headers of a body part, for the multipart parser. No state is kept: any thread may call.
#pragma once

#include <optional>
#include <string_view>

class SipHeader;
class SipMultipartMessageBody;

namespace sip_utility {

inline constexpr char kContentType[] = "Content-Type";

bool isMultipartType(const SipHeader& contentType);

// The "boundary" parameter without its quotes. It points into the header.
std::optional<std::string_view> boundaryOf(const SipHeader& contentType);

struct StoredHeaders {
    bool complete = false;            // false when the block was given up; the headers before that point stay
    std::string_view nestedBoundary;  // empty unless the part is itself multipart; points into the part's headers
};

// Gives `part` the headers of `block`: lines separated by CRLF, none of them folded. A header that does not parse, is
// too long or finds no room is dropped. A value in angle brackets is stored without them.
StoredHeaders storeHeaders(SipMultipartMessageBody& part, std::string_view block);

}  // namespace sip_utility
