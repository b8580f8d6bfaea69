// The steps of handling a NOTIFY that the per-SIM and the per-slot presence service share. Nothing here is shared
// between calls, so any number of threads may each handle a NOTIFY of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "imsframework/ImsLog.h"
#include "imsframework/Malloced.h"
#include "modem/CapabilityMessages.h"
#include "uce/PresenceRecords.h"

class RcsProxy;
class SipMultipartMessageBody;
class SipMultipartMessageBodyUtility;

namespace uce {

// A list reaches a listener in batches of at most this many contacts.
inline constexpr size_t kBatchSize = 100;
// Of a termination reason, the NUL included.
inline constexpr uint16_t kReasonCapacity = 300;

enum class NotifyResult : unsigned {
    kHandled = 0,
    kFailed = 2,
    kInvalidInput = 6,
    kUndecodableList = 7,
    kNoContentId = 13,
    kTooManyParts = 14,
};

enum class SipCode : unsigned {
    kOk = 200,
    kAccepted = 202,
    kBadRequest = 400,
    kUnsupportedMediaType = 415,
    kTemporarilyUnavailable = 480,
    kNoSuchSubscription = 481,  // RFC 6665 4.1.3: the subscriber holds no such subscription, and the server ends it
};

// The number by which the services' interface gives one of these values.
template <typename Enum>
constexpr unsigned codeOf(Enum value) {
    return static_cast<unsigned>(value);
}

// Nothing, with a log line, for a code too large for the 16 bits that a NOTIFY answer carries.
std::optional<SipCode> sipCodeFrom(unsigned code);

// With logging on, the handling of one NOTIFY writes at most this many lines, so that a peer cannot make it write
// without end; the lines beyond them are dropped (the detail lines first), and one more line says how many. Nothing of
// the NOTIFY is left out for them. The split into parts may write this many of them, so that the documents' lines have
// room. Of the lines on what its documents pass over (each has its own bound), the NOTIFY writes this many.
inline constexpr size_t kNotifyLines = 200'000;
inline constexpr size_t kSplitLines = 50'000;
inline constexpr size_t kNotifyPassedOverLines = 20'000;

// Says how many lines on `subject` were dropped, if any.
void sayDroppedLines(size_t dropped, const char* subject);

// Runs `work` with the lines that it writes bounded as a `LineBudget` of these two bounds does, and then says how
// many were dropped.
template <typename Work>
auto withBoundedLines(size_t passedOverLines, size_t lines, const char* subject, Work work) {
    size_t dropped = 0;
    auto result = [&] {
        const LineBudget budget(passedOverLines, lines);
        auto done = work();
        dropped = budget.dropped();
        return done;
    }();
    sayDroppedLines(dropped, subject);
    return result;
}

// The body.

// False, with a log line, when the record announces more bytes than it carries.
bool hasWholeBody(const UCE_IND_NOTIFYMSGRECEIVED& notify);

struct Inflation {
    NotifyResult result;
    unsigned size;  // 0 unless the bytes did inflate
};

// On success `*text` holds the inflated bytes and a NUL, for the caller to `free`.
Inflation inflateText(const char* body, unsigned length, char** text);

// A bare RLMI document counts as a list without PIDF parts.
NotifyKind classifyContentType(const char* contentType);

// Owns the text of one NOTIFY and, once it is split, its parts.
class NotifyBody {
public:
    // The text is `inflated`, or a copy of the record's first `bodyLength` bytes if that is null. Needs
    // `hasWholeBody(notify)`.
    NotifyBody(const UCE_IND_NOTIFYMSGRECEIVED& notify, Malloced<char> inflated);
    ~NotifyBody();

    // Until `split`.
    const char* text() const { return mInflated ? mInflated.get() : mPlain.c_str(); }

    // The first part, or null for a malformed body. Call it once.
    SipMultipartMessageBody* split(const char* contentType);

private:
    Malloced<char> mInflated;
    std::string mPlain;
    unsigned mLength;
    // Not the process-wide instance: another service may be splitting a body on another thread.
    std::unique_ptr<SipMultipartMessageBodyUtility> mParser;
};

// The parts.

// `part` and those after it on its level.
unsigned countParts(const SipMultipartMessageBody* part);
// Empty for a part without body.
std::string_view bodyOf(const SipMultipartMessageBody& part);
// The value of the first Content-ID header, or null.
const char* contentIdOf(const SipMultipartMessageBody& part);
// Skips one leading '<' and cuts one trailing '>' off `text`.
char* stripAngleBrackets(char* text);
// The same without changing the text: a view of what is left of it.
std::string_view withoutAngleBrackets(std::string_view text);

// The Subscription-State header (RFC 6665). It points into the text it was read from.
struct SubscriptionHeader {
    enum class State : int32_t { kActive = 0, kPending = 1, kTerminated = 2, kUnknown = 3 };

    State state = State::kUnknown;
    std::optional<uint16_t> expires;         // the nearest value that fits
    std::optional<std::string_view> reason;  // runs to the end of the header, or until `kReasonCapacity` is used up
};

SubscriptionHeader readSubscriptionHeader(const char* header);

// How long the Subscription-State header lets the subscription live, read as RFC 6665 (§4.1.3, §8.4) and RFC 3261
// (§25.1) write it: the state and the parameter names without regard to case, blanks around ';' and '=', and
// delta-seconds up to 2^32-1, a larger number counting as 2^32-1. What a client is told is read by
// `readSubscriptionHeader`.
struct SubscriptionLifetime {
    bool terminated = false;
    std::optional<uint32_t> expires;  // in seconds
};

SubscriptionLifetime readSubscriptionLifetime(std::string_view header);

// Has the modem answer the NOTIFY of `transactionId`.
void answerNotify(RcsProxy& proxy, eInstanceID2 instance, uint32_t transactionId, SipCode code);

}  // namespace uce
