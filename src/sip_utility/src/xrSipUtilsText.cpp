/*
 * Works on raw header texts: cuts them in place, ranks q-values, compares addresses and converts
 * numbers. `CompareSIPURI` parses both texts into `SipAddress` objects, compares user and port,
 * and leaves the hosts to `isSameHost`, which asks `GetHostType` whether to compare them as IP
 * addresses or as text. `ValidateAndGetMaxQValue` turns q-values into whole thousandths through
 * `parseQValue`, so that equality is exact. `NSIP_strtok` and `RemoveSpaces` write into the
 * caller's buffer, which must therefore be writable.
 */
#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imsframework/ImsLog.h"
#include "sip_utility/src/Ascii.h"
#include "sip_utility/src/TextViews.h"
#include "sip_utility/src/xrSipAddress.h"
#include "sip_utility/src/xrSipMatch.h"
#include "sip_utility/src/xrSipUtils.h"

using namespace sip_utility;

namespace {

constexpr size_t kMaxSearchedValues = 20;
constexpr size_t kMaxHostLength = std::numeric_limits<uint16_t>::max();
// Counts characters, not significant digits: 256 zeros are refused although their value would fit.
constexpr size_t kMaxNumberLength = std::numeric_limits<uint8_t>::max();

// Takes off the first and the last character, whatever the last one is.
std::string_view withoutBrackets(std::string_view host) {
    // `skip` has already moved `host` past the bracket when the rest is evaluated. "[::1]" gives
    // "::1"; a lone "[" leaves an empty text, from which nothing more may be cut.
    return skip(host, "[") && !host.empty() ? host.substr(0, host.size() - 1) : host;
}

bool isSameHost(std::string_view remoteHost, std::string_view localHost) {
    if (localHost.empty()) {
        IMS_LOG(kError, "SipUtils::CompareSIPURI | LocalHost Empty");
        return false;
    }
    if (remoteHost.empty()) {
        return false;
    }
    if (std::max(remoteHost.size(), localHost.size()) > kMaxHostLength) {
        IMS_LOG(kError, "SipUtils::CompareSIPURI | Host is too long");
        return false;
    }

    // The views need not end in a NUL, while the calls below take C strings.
    const std::string remote(withoutBrackets(remoteHost));
    const std::string local(withoutBrackets(localHost));
    // Both hosts must be literals for an address comparison, which lets two spellings of one
    // address match. A literal and a name are compared as text.
    if (GetHostType(local.c_str()) != kUnknownIpType && GetHostType(remote.c_str()) != kUnknownIpType) {
        if (xrHoxInetPton(local.c_str()) != xrHoxInetPton(remote.c_str())) {
            IMS_LOG(kError, "SipUtils::CompareSIPURI | IP Addr Comparision failed");
            return false;
        }
    } else if (local != remote) {
        IMS_LOG(kError, "SipUtils::CompareSIPURI | FQDN MisMatch");
        return false;
    }
    return true;
}

// A q-value (RFC 3261, section 25.1) in thousandths.
std::optional<unsigned> parseQValue(std::string_view text) {
    constexpr size_t kFractionDigits = 3;
    constexpr unsigned kDecimalBase = 10;

    // A sign would also fail the checks below; testing for it first gives it a log message of its
    // own.
    if (text.find_first_of("+-") != std::string_view::npos) {
        IMS_LOG(kError, "SipUtils:ValidateAndGetMaxQValue | Sign present in q value");
        return std::nullopt;
    }
    if (text.starts_with('.')) {
        IMS_LOG(kError, "SipUtils:ValidateAndGetMaxQValue | NO Integer part in q value");
        return std::nullopt;
    }
    // A bare "0" or "1" is valid, so this is logged without being refused.
    if (text.find('.') == std::string_view::npos) {
        IMS_LOG(kDetail, "SipUtils:ValidateAndGetMaxQValue | NO Fractional part in q value");
    }
    // Splits at the dot and leaves the remainder in `text`: "0.25" gives "0" and "25".
    const std::string_view integer = takeField(text, ".");
    const std::string_view fraction = text;

    // The first check that fails names the fault. A text that passes them all has exactly one
    // integer digit, so `front` below has a character to read; an empty integer part fails the 0/1
    // test.
    const char* fault = nullptr;
    if (integer.size() > 1) {
        fault = "SipUtils:ValidateAndGetMaxQValue | ILLEGAL! Integer part in q value MUST be a single digit";
    } else if (integer != "0" && integer != "1") {
        fault = "SipUtils:ValidateAndGetMaxQValue | ILLEGAL! Integer part in q value MUST be 0/1";
    } else if (fraction.size() > kFractionDigits) {
        fault = "SipUtils:ValidateAndGetMaxQValue | ILLEGAL! Decimal part in q value MUST have atmost 3 digits";
    } else if (integer == "1" && fraction.find_first_not_of('0') != std::string_view::npos) {
        fault =
            "SipUtils:ValidateAndGetMaxQValue | ILLEGAL! Decimal part in q value MUST have only 0's when integer part is 1";
    } else if (!std::all_of(fraction.begin(), fraction.end(), [](char c) { return XrSipIsDigit(toByte(c)); })) {
        fault = "SipUtils:ValidateAndGetMaxQValue | ILLEGAL! Decimal part in q value MUST have only digits";
    }
    if (fault != nullptr) {
        IMS_LOG_TEXT(kError, fault);
        return std::nullopt;
    }

    // Missing digits count as zeros: "0.25" runs through 0, 2, 25 and 250, and "1" ends at 1000.
    // "0.5" and "0.500" thus both give 500 and count as equal.
    unsigned thousandths = integer.front() - '0';
    for (size_t i = 0; i < kFractionDigits; ++i) {
        thousandths = thousandths * kDecimalBase + (i < fraction.size() ? fraction[i] - '0' : 0);
    }
    return thousandths;
}

}  // namespace

char* NSIP_strtok(char* text, const char* delim, char** rest) {
    if (text == nullptr || delim == nullptr || rest == nullptr) {
        IMS_LOG(kError, "NSIP_strtok | One or more NULL input parameters");
        return nullptr;
    }
    // The delimiter is matched as a whole string, unlike the character set of the standard
    // `strtok`. With "::", the text "a::b" is cut to "a" and `*rest` points at "b".
    char* const found = std::strstr(text, delim);
    if (found == nullptr) {
        return nullptr;
    }
    *rest = found + std::strlen(delim);
    *found = '\0';
    return text;
}

// The result points into `text`, so a caller who owns the buffer must release it through the
// original pointer. `text` must not be null.
char* RemoveSpaces(char* text) {
    char* const start = text + std::strspn(text, " ");
    // The loop is bounded by `text` and not by `start`, so a text of nothing but spaces is
    // overwritten completely. The result is then the old terminator, an empty string.
    for (char* end = start + std::strlen(start); end != text && end[-1] == ' '; --end) {
        end[-1] = '\0';
    }
    return start;
}

unsigned char ValidateAndGetMaxQValue(char** values, unsigned char count) {
    if (values == nullptr || count == 0) {
        IMS_LOG(kError, "SipUtils:ValidateAndGetMaxQValue | Input paramter NULL or Arr Count is 0");
        return kInvalidQValues;
    }
    // The weights start at 0, and entries from the first null on keep that. Two such entries are
    // equal and make the whole call fail.
    std::vector<unsigned> weights(count);
    unsigned char best = kInvalidQValues;
    for (unsigned char i = 0; i < count && values[i] != nullptr; ++i) {
        const std::optional<unsigned> weight = parseQValue(values[i]);
        if (!weight) {
            return kInvalidQValues;
        }
        weights[i] = *weight;
        // `i == 0` must come first: `best` still holds 255 then, which is no index into `weights`.
        // For "0.5", "1", "0.25" the weights are 500, 1000 and 250, and `best` ends at 1.
        if (i == 0 || *weight >= weights[best]) {
            best = i;
        }
    }

    // Sorting puts equal weights side by side but loses their positions, so `best` has to be
    // settled before. A tie below the maximum counts too: "1", "0.5", "0.5" gives 255.
    std::sort(weights.begin(), weights.end());
    if (std::adjacent_find(weights.begin(), weights.end()) != weights.end()) {
        IMS_LOG(kError, "SipUtils:ValidateAndGetMaxQValue | ILLEGAL! Two or more q values are same");
        best = kInvalidQValues;
    }
    IMS_LOG(kDetail, "SipUtils:ValidateAndGetMaxQValue | Return MaxValue Index is %d",
            best == kInvalidQValues ? -1 : best);
    return best;
}

bool xrSipCheckIfHeaderValuePresent(char** values, char* value, int caseless) {
    if (value == nullptr) {
        IMS_LOG(kError, "SipUtils::xrSipCheckIfHeaderValuePresent| Invalid Input");
        return false;
    }
    // The cap ends the search even when the array has no null among its first 20 entries. A null
    // array holds no values and gives false.
    for (size_t i = 0; values != nullptr && i < kMaxSearchedValues && values[i] != nullptr; ++i) {
        if ((caseless != 0 ? strcasecmp(values[i], value) : std::strcmp(values[i], value)) == 0) {
            return true;
        }
    }
    return false;
}

bool CompareSIPURI(char* remote, char* local) {
    if (remote == nullptr || local == nullptr) {
        IMS_LOG(kError, "SipUtils::CompareSIPURI | Invalid Args RemoteAddr=%x LocalAddr=%x", logAddress(remote),
                logAddress(local));
        return false;
    }
    const SipAddress remoteAddress(remote);
    const SipAddress localAddress(local);
    if (remoteAddress.getStatus() != kSipOk || localAddress.getStatus() != kSipOk) {
        IMS_LOG(kError, "SipUtils::CompareSIPURI | Decode Error RemotStr=%d LocalStr=%x",
                static_cast<int>(remoteAddress.getStatus()), static_cast<unsigned>(localAddress.getStatus()));
    }
    if (remoteAddress.getUser().compare(localAddress.getUser()) != 0) {
        IMS_LOG(kError, "SipUtils::CompareSIPURI | UserName MisMatch ");
        return false;
    }
    if (remoteAddress.getPort() != localAddress.getPort()) {
        IMS_LOG(kError, "SipUtils::CompareSIPURI | PortMisMatch Remote = %d Local = %d", remoteAddress.getPort(),
                localAddress.getPort());
        return false;
    }
    // The host comes last because it is the costly part: it may need copies and two rounds of
    // matching.
    return isSameHost(remoteAddress.getHost().view(), localAddress.getHost().view());
}

xrIpType GetHostType(const char* host) {
    if (host == nullptr || *host == '\0') {
        IMS_LOG(kError, "GetHostType | Invalid Arg");
        return kUnknownIpType;
    }
    const std::string_view bare = withoutBrackets(host);
    // A host such as "[]" ends here. Further down, a match of length 0 would equal the size of an
    // empty text and pass for IPv6.
    if (bare.empty()) {
        return kUnknownIpType;
    }
    const SipString literal(bare);
    const SipStrStream stream(literal);
    // A literal must fill the whole text. A name that merely begins like an address gives a
    // shorter match and stays unknown.
    if (SipMatchIIPV6Address().match(stream, 0) == bare.size()) {
        IMS_LOG(kDetail, "GetHostType | IPv6 = %s %s", literal.getText(), host);
        return kIpTypeV6;
    }
    if (SipMatchIIPV4Address().match(stream, 0) == bare.size()) {
        IMS_LOG(kDetail, "GetHostType | IPv4 = %s %s", literal.getText(), host);
        return kIpTypeV4;
    }
    IMS_LOG(kDetail, "GetHostType | UNKNOWN IP Type %s %s", literal.getText(), host);
    return kUnknownIpType;
}

uint32_t xrAtoi32(const char* text) {
    if (text == nullptr || *text == '\0') {
        IMS_LOG(kError, "xrAtoi32 | Input Param NULL");
        return 0;
    }
    const size_t length = std::strlen(text);
    uint32_t value = 0;
    // For an unsigned target `from_chars` accepts neither a sign nor leading space, so "-5" and "
    // 5" fail. 4294967296 sets the range error, and "12a" is caught because `end` stops at the
    // "a". As failure gives 0, a caller cannot tell it from the text "0".
    const auto [end, error] = std::from_chars(text, text + length, value);
    if (length > kMaxNumberLength || error != std::errc() || *end != '\0') {
        IMS_LOG(kError, "xrAtoi32 | Conversion Failed");
        return 0;
    }
    return value;
}
