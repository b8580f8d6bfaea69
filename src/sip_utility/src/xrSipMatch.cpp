#include "sip_utility/src/xrSipMatch.h"

#include <bit>

#include "imsframework/ImsLog.h"
#include "sip_utility/src/Ascii.h"

using sip_utility::isOneOf;
using sip_utility::kDel;
using sip_utility::toByte;

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kLargestOctet = "255";
constexpr unsigned kEscapeLength = 3;
constexpr unsigned kQuotedPairLength = 2;
constexpr int kIpv4Octets = 4;
constexpr unsigned kMaxH16Digits = 4;
constexpr int kIpv6Groups = 8;
constexpr int kIpv6GroupsPerIpv4 = 2;
// RFC 3261 still has the five- and six-byte forms.
constexpr unsigned kMinUtf8Length = 2;
constexpr unsigned kMaxUtf8Length = 6;
constexpr sip_utility::ByteSet kTokenChars({sip_utility::kAlnumChars, "-.!%*_+`'~"});
constexpr sip_utility::ByteSet kUnreservedChars({sip_utility::kAlnumChars, "-_.!~*'()"});

bool isParamChar(char c) {
    return XrSipIsUnreserved(toByte(c)) || isOneOf(toByte(c), "[]/:&+$");
}

unsigned matchWhiteSpace(const SipStrStream& s, unsigned off) {
    unsigned n = 0;
    while (s.peek(off + n) == ' ' || s.peek(off + n) == '\t') {
        ++n;
    }
    return n;
}

// In UTF-8 this is 0 for ASCII, 1 for a continuation byte and the length of the character for a first byte.
unsigned leadingOnes(int c) {
    return c == SipStrStream::kEnd ? 0 : static_cast<unsigned>(std::countl_one(static_cast<uint8_t>(c)));
}

// One qdtext or quoted-pair.
unsigned matchQuotedElement(const SipStrStream& s, unsigned off) {
    const int c = s.peek(off);
    if (c == SipStrStream::kEnd) {
        IMS_LOG(kFlow, "SipMatchQuotedString::doMatch - end of string without end quote");
        return 0;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        const unsigned n = SipMatchLWS().match(s, off);
        if (n == 0) {
            IMS_LOG(kFlow, "SipMatchQuotedString::doMatch - invalid LWS");
        }
        return n;
    }
    if (c == '\\') {
        if (isOneOf(s.peek(off + 1), kCrLf)) {
            IMS_LOG(kFlow, "SipMatchQuotedString::doMatch - cannot escape CR or LF");
            return 0;
        }
        return kQuotedPairLength;
    }
    if (c > kDel) {
        const unsigned n = SipMatchUTF8NonASCII().match(s, off);
        if (n == 0) {
            IMS_LOG(kFlow, "SipMatchQuotedString::doMatch - invalid UTF8 non-ascii");
        }
        return n;
    }
    if (c < ' ' || c == kDel) {
        IMS_LOG(kFlow, "SipMatchQuotedString::doMatch - bad character 0x%02x", c);
        return 0;
    }
    return 1;
}

}  // namespace

bool XrSipIsDigit(int c) {
    return c >= '0' && c <= '9';
}

bool XrSipIsHexDigit(int c) {
    return XrSipIsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool XrSipIsAlpha(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool XrSipIsAlnum(int c) {
    return XrSipIsAlpha(c) || XrSipIsDigit(c);
}

bool XrSipIsUnreserved(int c) {
    return kUnreservedChars.contains(c);
}

bool XrSipIsToken(int c) {
    return kTokenChars.contains(c);
}

unsigned SipMatchCharSet::doMatch(const SipStrStream& s, unsigned off) {
    const std::string_view text = s.rest(off);
    unsigned n = 0;
    while (n < text.size() && matchChar(text[n])) {
        ++n;
    }
    return n;
}

unsigned SipMatchEscapedCharSet::doMatch(const SipStrStream& s, unsigned off) {
    const std::string_view text = s.rest(off);
    unsigned n = 0;
    while (n < text.size()) {
        if (matchChar(text[n])) {
            ++n;
        } else if (text[n] == '%' && XrSipIsHexDigit(s.peek(off + n + 1)) && XrSipIsHexDigit(s.peek(off + n + 2))) {
            n += kEscapeLength;
        } else {
            break;
        }
    }
    return n;
}

bool SipMatchDigit::matchChar(char c) {
    return XrSipIsDigit(toByte(c));
}

bool SipMatchHexDigit::matchChar(char c) {
    return XrSipIsHexDigit(toByte(c));
}

// Every header name is a token: the run is measured without a call for each byte.
unsigned SipMatchToken::doMatch(const SipStrStream& s, unsigned off) {
    return kTokenChars.runAt(s.rest(off));
}

bool SipMatchToken::isToken(std::string_view text) {
    return !text.empty() && kTokenChars.runAt(text) == text.size();
}

bool SipMatchToken::matchChar(char c) {
    return XrSipIsToken(toByte(c));
}

bool SipMatchUric::matchChar(char c) {
    return XrSipIsUnreserved(toByte(c)) || isOneOf(toByte(c), ";/?:@&=+$,");
}

bool SipMatchOtherParam::matchChar(char c) {
    return isParamChar(c);
}

bool SipAddressMatchParamChar::matchChar(char c) {
    return isParamChar(c);
}

bool SipMatchILabel::matchChar(char c) {
    return XrSipIsAlnum(toByte(c)) || c == '-';
}

unsigned SipMatchILabel::doMatch(const SipStrStream& s, unsigned off) {
    const unsigned n = SipMatchCharSet::doMatch(s, off);
    return n != 0 && s.peek(off) != '-' && s.peek(off + n - 1) != '-' ? n : 0;
}

unsigned SipMatchHostname::doMatch(const SipStrStream& s, unsigned off) {
    unsigned n = 0;
    bool endsInTopLabel = false;
    while (const unsigned label = SipMatchILabel().match(s, off + n)) {
        endsInTopLabel = XrSipIsAlpha(s.peek(off + n));
        n += label;
        if (s.peek(off + n) != '.') {
            break;
        }
        ++n;
    }
    return endsInTopLabel ? n : 0;
}

unsigned SipMatchIIPV4DecOctet::doMatch(const SipStrStream& s, unsigned off) {
    const unsigned n = SipMatchDigit().match(s, off);
    const std::string_view digits = s.rest(off).substr(0, n);
    const bool leadingZero = n > 1 && digits.front() == '0';
    const bool inRange = n < kLargestOctet.size() || (n == kLargestOctet.size() && digits <= kLargestOctet);
    return inRange && !leadingZero ? n : 0;
}

unsigned SipMatchIIPV4Address::doMatch(const SipStrStream& s, unsigned off) {
    SipMatchIIPV4DecOctet octet;
    unsigned n = octet.match(s, off);
    if (n == 0) {
        return 0;
    }
    for (int octets = 1; octets < kIpv4Octets; ++octets) {
        if (s.peek(off + n) != '.') {
            return 0;
        }
        ++n;
        if (octet.match(s, off + n) == 0) {
            IMS_LOG(kFlow, "MatchIPV4Address pos %lu did not match dec-octet", static_cast<unsigned long>(off) + n);
            return 0;
        }
        n += octet.lastLen;
    }
    return n;
}

unsigned SipMatchIIPV6H16::doMatch(const SipStrStream& s, unsigned off) {
    const unsigned n = SipMatchHexDigit().match(s, off);
    return n <= kMaxH16Digits ? n : 0;
}

unsigned SipMatchIIPV6Address::doMatch(const SipStrStream& s, unsigned off) {
    SipMatchIIPV6H16 group;
    unsigned n = group.match(s, off);
    int groupsLeft = n != 0 ? kIpv6Groups - 1 : kIpv6Groups;
    bool elided = false;
    while (groupsLeft > 0 && s.peek(off + n) == ':') {
        // "::" stands for at least one group and belongs to the match; ":" only does when a group follows it.
        unsigned next = n + 1;
        if (!elided && s.peek(off + next) == ':') {
            elided = true;
            n = ++next;
            if (--groupsLeft == 0) {
                break;
            }
        } else if (n == 0) {
            return 0;
        }
        if (SipMatchIIPV4Address ipv4; groupsLeft >= kIpv6GroupsPerIpv4 && ipv4.match(s, off + next) != 0) {
            n = next + ipv4.lastLen;
            groupsLeft -= kIpv6GroupsPerIpv4;
            break;
        }
        if (group.match(s, off + next) == 0) {
            break;
        }
        n = next + group.lastLen;
        --groupsLeft;
    }
    return elided || groupsLeft == 0 ? n : 0;
}

unsigned SipMatchHost::doMatch(const SipStrStream& s, unsigned off) {
    const int first = s.peek(off);
    if (first == '[') {
        const unsigned n = SipMatchIIPV6Address().match(s, off + 1);
        if (n == 0) {
            return 0;
        }
        if (s.peek(off + 1 + n) != ']') {
            IMS_LOG(kFlow, "SipMatchHost ']' missing");
            return 0;
        }
        return 1 + n + 1;
    }
    if (!XrSipIsAlnum(first)) {
        IMS_LOG(kFlow, "SipMatchHost invalid character 0x%02x", static_cast<uint8_t>(first));
        return 0;
    }
    const unsigned hostname = SipMatchHostname().match(s, off);
    return hostname != 0 ? hostname : SipMatchIIPV4Address().match(s, off);
}

unsigned SipMatchLWS::doMatch(const SipStrStream& s, unsigned off) {
    unsigned n = matchWhiteSpace(s, off);
    if (s.peek(off + n) != '\r') {
        return n;
    }
    if (!s.lookingAt(kCrLf, off + n)) {
        return 0;
    }
    n += kCrLf.size();
    const unsigned indent = matchWhiteSpace(s, off + n);
    return indent != 0 && s.peek(off + n + indent) != '\r' ? n + indent : 0;
}

unsigned SipMatchUTF8NonASCII::doMatch(const SipStrStream& s, unsigned off) {
    const unsigned length = leadingOnes(s.peek(off));
    if (length < kMinUtf8Length || length > kMaxUtf8Length) {
        return 0;
    }
    for (unsigned i = 1; i < length; ++i) {
        if (leadingOnes(s.peek(off + i)) != 1) {
            return 0;
        }
    }
    return length;
}

unsigned SipMatchQuotedString::doMatch(const SipStrStream& s, unsigned off) {
    if (matchQuote(s, off) == 0) {
        return 0;
    }
    unsigned n = 1;
    while (matchQuote(s, off + n) == 0) {
        const unsigned element = matchQuotedElement(s, off + n);
        if (element == 0) {
            return 0;
        }
        n += element;
    }
    return n + 1;
}

unsigned SipMatchQuotedString::matchQuote(const SipStrStream& s, unsigned off) {
    return s.peek(off) == '"' ? 1 : 0;
}

unsigned SipMatchLWSChar::doMatch(const SipStrStream& s, unsigned off) {
    const unsigned before = SipMatchLWS().match(s, off);
    if (s.peek(off + before) != toByte(mSeparator)) {
        return 0;
    }
    return before + 1 + SipMatchLWS().match(s, off + before + 1);
}

unsigned SipMatchSpecificString::doMatch(const SipStrStream& s, unsigned off) {
    return s.lookingAt(mLiteral.view(), off) ? mLiteral.getLength() : 0;
}
