// The MIME headers of a body part, for the multipart parser.
#pragma once

#include <optional>
#include <string_view>

#include "sip_utility/src/xrSipString.h"

class LineBudget;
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

// Gives parts the headers of their header blocks. The name and the value that it hands to `SipHeader` are kept from
// one header to the next, so that they take memory only for a header longer than those before it. One thread at a
// time.
class HeaderReader {
public:
    // Gives `part` the headers of `block`: lines separated by CRLF, none of them folded. A header that does not parse,
    // is too long or finds no room is dropped. Spaces and tabs around the name and the value are not part of them,
    // and a value in angle brackets is stored without them. Each header that finds a free slot is built in the room
    // that `part` keeps for it.
    StoredHeaders store(SipMultipartMessageBody& part, std::string_view block);

private:
    StoredHeaders storeEach(SipMultipartMessageBody& part, std::string_view block, LineBudget& noRoom);
    const SipHeader* storeHeader(SipMultipartMessageBody& part, std::string_view name, std::string_view value);

    SipString mName;
    SipString mValue;
};

}  // namespace sip_utility
