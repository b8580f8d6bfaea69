/*
 * Rewrites texts for SIP messages: percent escapes, user information, feature tags, IMEIs, IP
 * literals and hexadecimal digits. The helpers in the anonymous namespace work on views and
 * strings, and the public functions turn their results into C buffers. An address passes from the
 * splitting of the list through the search for its user information, decoding, encoding and
 * splicing to the copy made by `handOut`. Two functions write over their own input, which works
 * because neither result is longer than the text it replaces.
 */
#include "sip_utility/src/xrSipCommon.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imsframework/ImsLog.h"
#include "sip_utility/src/Ascii.h"
#include "sip_utility/src/TextViews.h"
#include "sip_utility/src/xrSipMatch.h"

using namespace sip_utility;

namespace {

constexpr size_t kNotFound = std::string_view::npos;
constexpr std::string_view kSipScheme = "sip:";
constexpr unsigned kHexBase = 16;

// 32,766 characters make 16,383 bytes, so the count fits an unsigned short.
constexpr size_t kMaxHexTextLength = std::numeric_limits<int16_t>::max() - 1;
constexpr size_t kMaxSortedPieces = std::numeric_limits<uint8_t>::max();
constexpr size_t kImeiLength = 15;
constexpr size_t kMaxImeiTextLength = std::numeric_limits<uint16_t>::max();
// The groups, two hyphens and the NUL need 8 + 1 + 6 + 1 + 1 + 1 = 18 bytes.
constexpr size_t kFormattedImeiSize = 20;

// Letters count from 10 upward all the way to Z; anything but a letter or a digit is 0.
unsigned digitValue(char c) {
    constexpr unsigned kValueOfA = 10;
    if (XrSipIsDigit(toByte(c))) {
        return c - '0';
    }
    return XrSipIsAlpha(toByte(c)) ? toLower(toByte(c)) - 'a' + kValueOfA : 0;
}

// For hexadecimal digits the OR works as an addition: "3A" gives 3 * 16 | 10 = 58. Letters after F
// can overlap the high digit or exceed a byte, and the cast then keeps the low eight bits.
unsigned char byteValue(char high, char low) {
    return static_cast<unsigned char>(digitValue(high) * kHexBase | digitValue(low));
}

// The result may hold NUL bytes.
std::string percentDecoded(std::string_view text) {
    constexpr size_t kEscapeLength = 3;
    std::string decoded;
    while (!text.empty()) {
        if (text.front() != '%') {
            decoded += take(text, 1);
            continue;
        }
        // The character that spoils an escape is copied with it, even when it is another '%'.
        const bool startsWell = text.size() > 1 && XrSipIsHexDigit(toByte(text[1]));
        // "%4G" is copied as three characters, but "%G1" as "%G" with the "1" read afresh.
        // Likewise "%%41" stays "%%41", because the second "%" goes with the first and starts no
        // escape of its own.
        const std::string_view escape = take(text, startsWell ? kEscapeLength : kEscapeLength - 1);
        // The size check catches an escape cut short by the end of the text, as in "%4".
        if (escape.size() == kEscapeLength && XrSipIsHexDigit(toByte(escape[2]))) {
            decoded += static_cast<char>(byteValue(escape[1], escape[2]));
        } else {
            decoded += escape;
        }
    }
    return decoded;
}

// Stops before the first byte whose encoding would make the result longer than `maxLength`.
std::string percentEncoded(std::string_view text, size_t maxLength = std::numeric_limits<size_t>::max()) {
    // "%" is not kept, so text that already holds escapes must be decoded first, or "%40" becomes
    // "%2540". The colon is kept here; callers that want it encoded leave that to
    // `splicedWithColonsEncoded`.
    constexpr std::string_view kKeptMarks = "!$&'()*+,-./:;=?_~";
    constexpr std::string_view kHexDigits = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        const int byte = toByte(c);
        const bool kept = XrSipIsAlnum(byte) || isOneOf(byte, kKeptMarks);
        const std::string unit =
            kept ? std::string{c} : std::string{'%', kHexDigits[byte / kHexBase], kHexDigits[byte % kHexBase]};
        // An escape goes in whole or not at all: with a limit of 4, "ab@" gives "ab", since "%40"
        // would make 5.
        if (encoded.size() + unit.size() > maxLength) {
            break;
        }
        encoded += unit;
    }
    return encoded;
}

// `text` with the `length` bytes at `start` replaced by `middle`, whose colons are percent-encoded on the way.
std::string splicedWithColonsEncoded(std::string_view text, size_t start, size_t length, std::string_view middle) {
    std::string result(text.substr(0, start));
    // Each round moves `middle` past one colon, so what is left after the loop is the text behind
    // the last one: "a:b:c" gives "a%3Ab%3Ac".
    while (const std::optional<std::string_view> beforeColon = takeUntil(middle, ":")) {
        result.append(*beforeColon).append("%3A");
    }
    return result.append(middle).append(text.substr(start + length));
}

// Gives the whole text with its user information rewritten, as "<sip:a b:c@h>" becomes
// "<sip:a%20b%3Ac@h>", or nothing when there is none to rewrite. The search for the scheme is
// case-sensitive, and "sips:" does not match it.
std::optional<std::string> withUserInfoEncoded(std::string_view uri) {
    size_t scheme = uri.find(kSipScheme);
    // A display name may itself contain "sip:", so after a leading quote the search starts again
    // at the closing one.
    if (scheme != kNotFound && uri.starts_with('"')) {
        const size_t endOfDisplayName = uri.find('"', 1);
        if (endOfDisplayName == kNotFound) {
            IMS_LOG(kError, "xrQuoteUserInfo | Uri is malformed");
            return std::nullopt;
        }
        scheme = uri.find(kSipScheme, endOfDisplayName);
    }
    if (scheme == kNotFound) {
        IMS_LOG(kError, "xrQuoteUserInfo | scheme is not present");
        return std::nullopt;
    }

    const size_t start = scheme + kSipScheme.size();
    // The last "@" ends the user information, so an earlier raw one is encoded as part of it:
    // "sip:a@b@h" becomes "sip:a%40b@h".
    const size_t end = uri.rfind('@');
    if (end == kNotFound) {
        // A URI may well have no user, as in "sip:host", so this refusal is not logged.
        return std::nullopt;
    }
    // This covers "sip:@h", where both positions are 4, and an "@" that stands before the scheme.
    // Without it the length `end - start` could wrap around.
    if (end <= start) {
        IMS_LOG(kError, "xrQuoteUserInfo | user-info is not present");
        return std::nullopt;
    }
    // Decoding first keeps existing escapes from being encoded twice: "a%40b" turns into "a@b" and
    // back.
    const std::string userInfo = percentEncoded(percentDecoded(uri.substr(start, end - start)));
    // An empty password, as in "sip:alice:@h", is refused. The test has to come before the splice,
    // which turns the colon into "%3A".
    if (userInfo.ends_with(':')) {
        IMS_LOG(kError, "xrQuoteUserInfo | user-info part is not proper");
        return std::nullopt;
    }
    return splicedWithColonsEncoded(uri, start, end - start, userInfo);
}

// The length of the first address of a list: up to a comma outside quotes, or else all of it.
size_t firstAddressLength(std::string_view list) {
    bool quoted = false;
    size_t length = 0;
    for (; length < list.size() && (quoted || list[length] != ','); ++length) {
        // The comma in a quoted name such as "Doe, J" does not end the address. A quote that is
        // never closed makes the address run to the end of the list.
        quoted ^= list[length] == '"';
    }
    return length;
}

// The copy ends at the first NUL. The encoded texts hold none, since a decoded "%00" has become
// "%00" again by then.
bool handOut(const std::string& text, char** out, const char* failureText) {
    char* const copy = strdup(text.c_str());
    if (copy == nullptr) {
        IMS_LOG_TEXT(kError, failureText);
        return false;
    }
    *out = copy;
    return true;
}

}  // namespace

xrSipConnParams::xrSipConnParams() {
    IMS_LOG(kDetail, "xrSipConnParams::xrSipConnParams: %x", logAddress(this));
}

xrSipConnParams::~xrSipConnParams() {
    IMS_LOG(kDetail, "xrSipConnParams::~xrSipConnParams: %x", logAddress(this));
    mode = 0;
    flags = 0;
}

xrCredentialsStruct::xrCredentialsStruct() {
    IMS_LOG(kDetail, "xrCredentialsStruct::xrCredentialsStruct : %x", logAddress(this));
}

xrCredentialsStruct::~xrCredentialsStruct() {
    IMS_LOG(kDetail, "xrCredentialsStruct::~xrCredentialsStruct : %x", logAddress(this));
    // `free` accepts null, so slots that were never filled need no test.
    for (char* text : leadingTexts) {
        std::free(text);
    }
    for (char* text : trailingTexts) {
        std::free(text);
    }
}

xrIpAddress xrHoxInetPton(const char* text) {
    if (text == nullptr) {
        IMS_LOG(kError, "xrHoxInetPton: pAddr NULL!");
        return {};
    }
    // Each attempt starts from its own zeroed record. That keeps the 12 bytes that IPv4 does not
    // use at 0, which matters because records are compared as a whole.
    if (xrIpAddress result{kIpTypeV4}; inet_pton(AF_INET, text, result.address.data()) == 1) {
        IMS_LOG(kFlow, "xrHoxInetPton: For IPV4 Success ");
        return result;
    }
    if (xrIpAddress result{kIpTypeV6}; inet_pton(AF_INET6, text, result.address.data()) == 1) {
        IMS_LOG(kFlow, "xrHoxInetPton: For IPV6 Success");
        return result;
    }
    IMS_LOG(kError, "xrHoxInetPton: Error converting IP address from dotted decimal format to host address: errno [%s]",
            std::strerror(errno));
    return {};
}

// "ABC" gives the two bytes AB and C0. An empty text gives a count of 0 and a buffer that still
// has to be released.
unsigned char* strToH8(char* text, unsigned short* count) {
    const size_t length = std::strlen(text);
    if (length > kMaxHexTextLength) {
        IMS_LOG(kError, "strToH8 | text of %zu characters is too long", length);
        *count = 0;
        return nullptr;
    }
    const size_t evenLength = length + length % 2;
    *count = static_cast<unsigned short>(evenLength / 2);
    // At least one byte is requested, because `calloc` may return null for a size of 0 and that
    // would look like a failure.
    auto* const bytes = static_cast<unsigned char*>(std::calloc(std::max<size_t>(evenLength, 1), 1));
    if (bytes == nullptr) {
        IMS_LOG(kError, "strToH8 | xrHoxCalloc failure");
        return nullptr;
    }
    IMS_LOG(kDetail, "SIG xrHoxCalloc strToH8 pArrStr: %x", logAddress(bytes));
    // The NUL stands in for the missing digit of an odd text.
    for (size_t i = 0; i < length; i += 2) {
        bytes[i / 2] = byteValue(text[i], text[i + 1]);
    }
    return bytes;
}

void xrHoxStrURIDequote(char* text) {
    const std::string decoded = percentDecoded(text);
    // Decoding never lengthens a text, so the result and its NUL fit where the input stood.
    std::memcpy(text, decoded.c_str(), decoded.size() + 1);
}

unsigned int xrHoxStrURIQuote(char* dst, unsigned char* src, unsigned int size) {
    // A size of 0 must be turned away here, or `size - 1` below would wrap to a huge limit.
    if (dst == nullptr || src == nullptr || size == 0) {
        return 0;
    }
    const std::string encoded = percentEncoded(reinterpret_cast<const char*>(src), size - 1);
    std::memcpy(dst, encoded.c_str(), encoded.size() + 1);
    return static_cast<unsigned>(encoded.size());
}

bool xrQuoteUserInfo(char* uri, char** out) {
    if (uri == nullptr || out == nullptr) {
        IMS_LOG(kError, "xrQuoteUserInfo | input parameter NULL");
        return false;
    }
    const std::optional<std::string> encoded = withUserInfoEncoded(uri);
    return encoded && handOut(*encoded, out, "xrQuoteUserInfo | Malloc Failed");
}

bool xrQuoteUserInfoInSipUri(char* text, char** out) {
    if (text == nullptr || out == nullptr) {
        IMS_LOG(kError, "xrQuoteUserInfoInSipUri | input parameter NULL");
        return false;
    }
    std::string_view list = text;
    if (list.find(kSipScheme) == kNotFound) {
        IMS_LOG(kError, "xrQuoteUserInfoInSipUri | scheme is not present");
        return false;
    }
    // A lone address goes through the single-address function so that its refusal reaches the
    // caller; in the loop below a refusal just means copying.
    if (firstAddressLength(list) == list.size()) {
        return xrQuoteUserInfo(text, out);
    }

    std::string result;
    // "<sip:a b@h>,tel:1" becomes "<sip:a%20b@h>,tel:1". After a trailing comma one more round
    // runs with an empty address, which is refused and copied as nothing, so the comma survives.
    for (bool more = true; more;) {
        const std::string_view address = take(list, firstAddressLength(list));
        more = skip(list, ",");
        result.append(withUserInfoEncoded(address).value_or(std::string(address))).append(more ? "," : "");
    }
    return handOut(result, out, "xrQuoteUserInfoInSipUri | Malloc Failed");
}

bool xrQuoteFeatureTagValue(char* text, const char* ref, char** out) {
    if (text == nullptr || ref == nullptr || out == nullptr) {
        IMS_LOG(kError, "xrQuoteFeatureTagValue | input parameter NULL");
        return false;
    }
    constexpr std::string_view kValueOpening = "=\"";
    const std::string_view tags = text;
    const size_t tag = tags.find(ref);
    // The two characters after `ref` are skipped unchecked as the opening of the value. In
    // `+g.x="urn:a"` with the reference `+g.x`, the value starts at 0 + 4 + 2 = 6 and ends at 11.
    const size_t start = tag == kNotFound ? kNotFound : tag + std::strlen(ref) + kValueOpening.size();
    // Searching from `kNotFound` finds nothing, so the test below covers a missing tag as well as
    // a missing closing quote.
    const size_t end = tags.find('"', start);
    if (end == kNotFound) {
        IMS_LOG(kError, "xrQuoteFeatureTagValue | reference %s not found", ref);
        return false;
    }
    const std::string_view value = tags.substr(start, end - start);
    return handOut(splicedWithColonsEncoded(tags, start, value.size(), value), out,
                   "xrQuoteFeatureTagValue | Malloc Failed");
}

bool xrSortCommaSepStrings(char** text) {
    if (text == nullptr || *text == nullptr) {
        IMS_LOG(kError, "xrSortCommaSepStrings | Invalid input parameter");
        return false;
    }
    std::string_view rest = *text;
    std::vector<std::string_view> pieces;
    while (const std::optional<std::string_view> piece = takeUntil(rest, ";")) {
        pieces.push_back(*piece);
    }
    pieces.push_back(rest);
    // The refusal comes before anything is written, so the text is unchanged.
    if (pieces.size() > kMaxSortedPieces) {
        IMS_LOG(kError, "xrSortCommaSepStrings | %zu pieces are too many", pieces.size());
        return false;
    }

    // The order is by byte value, with empty pieces first. They leave `sorted` empty and so add no
    // separator: "b;;a" gives "a;b".
    std::sort(pieces.begin(), pieces.end());
    // The pieces are views into `*text`, so the result is built apart and copied over them only
    // when complete.
    std::string sorted;
    for (const std::string_view piece : pieces) {
        sorted.append(sorted.empty() ? "" : ";").append(piece);
    }
    // A single piece is not written back: its text may be read-only.
    if (pieces.size() > 1) {
        std::memcpy(*text, sorted.c_str(), sorted.size() + 1);
    }
    return true;
}

char* SipFormatIMEInumber(char* imei) {
    if (imei == nullptr) {
        IMS_LOG(kError, "xrSipCommon::FormatIMEInumber - strIMEInumber NULL");
        return nullptr;
    }
    const size_t length = std::strlen(imei);
    if (length < kImeiLength) {
        IMS_LOG(kError, "xrSipCommon::FormatIMEInumber - IMEI must be at least 15 digits, not adding, %d",
                static_cast<int>(length));
        return nullptr;
    }
    if (length > kMaxImeiTextLength) {
        IMS_LOG(kError, "xrSipCommon::FormatIMEInumber - text of %zu characters is too long", length);
        return nullptr;
    }
    auto* const formatted = static_cast<char*>(std::calloc(kFormattedImeiSize, 1));
    if (formatted == nullptr) {
        IMS_LOG(kError, "xrSipCommon::FormatIMEInumber - Memory allocation failed");
        return nullptr;
    }
    constexpr int kTypeCodeLength = 8;
    constexpr int kSerialLength = 6;
    const char* const serial = imei + kTypeCodeLength;
    // The precisions cut the groups out of the unbroken text, and `serial[6]` is its 15th
    // character, which the length check above guarantees. Later characters are ignored, and none
    // is checked to be a digit.
    std::snprintf(formatted, kFormattedImeiSize, "%.*s-%.*s-%c", kTypeCodeLength, imei, kSerialLength, serial,
                  serial[kSerialLength]);
    return formatted;
}
