// What one client call may hand the modem: the texts that go into a SIP message, and how long a list may be. Any
// thread may call.
//
// A text for a header or a request line holds no CR or LF, which would end its line and begin another (RFC 3261
// section 7.3.1), and no NUL, which would end the modem's copy before the length that goes with it; a document
// may hold line breaks, but no NUL. Each kind of text has the most bytes that its field takes, and each kind of list
// the most entries that one call may bring, so that the work and the log lines of one call stay small. README gives
// the figures. A refusal writes one error line that names the caller's tag, and never the text itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace client {

enum class Field : uint8_t {
    kUri,           // a contact's URI, or the contact of a published document
    kReasonPhrase,  // of a status line
    kHeader,        // a header value: a Reason header, the text of a registration restoration, a message's texts
    kFeatureTag,    // one feature or extension tag, or a text that describes a service
    kFeatureTags,   // several feature tags, each followed by ';'
    kCallId,
    kDocument,  // an SDP or PIDF document
};

enum class List : uint8_t {
    kContacts,  // URIs that one query asks about
    kTags,      // feature, capability or extension tags
    kPairs,     // the {key, value} pairs of one message or restoration
    kSessions,  // the media sessions of one dialog
};

// Whether `text` may go into `field`.
[[nodiscard]] bool fits(Field field, std::string_view text, const char* tag);

// Whether one call may bring `count` entries of `list`.
[[nodiscard]] bool fits(List list, size_t count, const char* tag);

// Whether `value` lies from `low` to `high`; `what` names it in the log line.
[[nodiscard]] bool inRange(int64_t value, int64_t low, int64_t high, const char* what, const char* tag);

// The most bytes of `field`, and the most entries of `list`.
size_t maxBytes(Field field);
size_t maxEntries(List list);

}  // namespace client
