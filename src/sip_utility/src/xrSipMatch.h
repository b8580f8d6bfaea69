// The rules of the SIP grammar (RFC 3261 section 25.1), one matcher class each. A matcher measures and never moves
// the stream, so a parser can try several and then consume one length. Matchers are locals of one parse and are not
// shared between threads.
#pragma once

#include "sip_utility/src/xrSipString.h"

// The RFC 3261 sets of these names. A value outside 0 to 255 is in none.
bool XrSipIsDigit(int c);
bool XrSipIsHexDigit(int c);
bool XrSipIsAlpha(int c);
bool XrSipIsAlnum(int c);
bool XrSipIsUnreserved(int c);
bool XrSipIsToken(int c);

class SipMatch {
public:
    virtual ~SipMatch() = default;

    // The number of bytes that the rule matches `off` bytes after the read position; 0 for no match.
    virtual unsigned doMatch(const SipStrStream& s, unsigned off) = 0;

    // `doMatch`, with the result kept in `lastLen`.
    unsigned match(const SipStrStream& s, unsigned off) { return lastLen = doMatch(s, off); }

    unsigned lastLen = 0;
};

// The longest run of bytes that `matchChar` accepts.
class SipMatchCharSet : public SipMatch {
public:
    unsigned doMatch(const SipStrStream& s, unsigned off) override;
    virtual bool matchChar(char c) = 0;
};

// The longest run of bytes that `matchChar` accepts and of escapes, "%" HEXDIG HEXDIG.
class SipMatchEscapedCharSet : public SipMatch {
public:
    unsigned doMatch(const SipStrStream& s, unsigned off) override;
    virtual bool matchChar(char c) = 0;
};

// 1*DIGIT
class SipMatchDigit : public SipMatchCharSet {
public:
    bool matchChar(char c) override;
};

// 1*HEXDIG, in either case
class SipMatchHexDigit : public SipMatchCharSet {
public:
    bool matchChar(char c) override;
};

// token
class SipMatchToken : public SipMatchCharSet {
public:
    unsigned doMatch(const SipStrStream& s, unsigned off) override;
    bool matchChar(char c) override;

    // Whether all of `text`, which is not empty, is one token.
    static bool isToken(std::string_view text);
};

// 1*uric
class SipMatchUric : public SipMatchEscapedCharSet {
public:
    bool matchChar(char c) override;
};

// 1*paramchar
class SipMatchOtherParam : public SipMatchEscapedCharSet {
public:
    bool matchChar(char c) override;
};

// 1*paramchar, for the names and values of URI parameters
class SipAddressMatchParamChar : public SipMatchEscapedCharSet {
public:
    bool matchChar(char c) override;
};

// domainlabel. A run that begins or ends with "-" does not match, not even in part.
class SipMatchILabel : public SipMatchCharSet {
public:
    unsigned doMatch(const SipStrStream& s, unsigned off) override;
    bool matchChar(char c) override;
};

// hostname: the last label begins with a letter, and a dot may follow it.
class SipMatchHostname : public SipMatch {
public:
    unsigned doMatch(const SipStrStream& s, unsigned off) override;
};

// dec-octet (RFC 3986): 0 to 255 without leading zeros. A longer run of digits does not match in part.
class SipMatchIIPV4DecOctet : public SipMatch {
public:
    unsigned doMatch(const SipStrStream& s, unsigned off) override;
};

// IPv4address
class SipMatchIIPV4Address : public SipMatch {
public:
    unsigned doMatch(const SipStrStream& s, unsigned off) override;
};

// h16 (RFC 3986). A run of more than four hex digits does not match in part.
class SipMatchIIPV6H16 : public SipMatch {
public:
    unsigned doMatch(const SipStrStream& s, unsigned off) override;
};

// IPv6address (RFC 3986), without brackets
class SipMatchIIPV6Address : public SipMatch {
public:
    unsigned doMatch(const SipStrStream& s, unsigned off) override;
};

// host = IPv6reference / hostname / IPv4address
class SipMatchHost : public SipMatch {
public:
    unsigned doMatch(const SipStrStream& s, unsigned off) override;
};

// LWS = [*WSP CRLF] 1*WSP
class SipMatchLWS : public SipMatch {
public:
    unsigned doMatch(const SipStrStream& s, unsigned off) override;
};

// UTF8-NONASCII: one character
class SipMatchUTF8NonASCII : public SipMatch {
public:
    unsigned doMatch(const SipStrStream& s, unsigned off) override;
};

// quoted-string with both its quotes, but without the white space before it
class SipMatchQuotedString : public SipMatch {
public:
    unsigned doMatch(const SipStrStream& s, unsigned off) override;
    // The length of the delimiter at `off`: 1 or 0.
    virtual unsigned matchQuote(const SipStrStream& s, unsigned off);
};

// SWS separator SWS, the shape of EQUAL, SEMI, COMMA and the like
class SipMatchLWSChar : public SipMatch {
public:
    explicit SipMatchLWSChar(char separator) : mSeparator(separator) {}

    unsigned doMatch(const SipStrStream& s, unsigned off) override;

private:
    char mSeparator;
};

// A literal, byte for byte
class SipMatchSpecificString : public SipMatch {
public:
    explicit SipMatchSpecificString(const SipString& literal) : mLiteral(literal) {}

    unsigned doMatch(const SipStrStream& s, unsigned off) override;

private:
    SipString mLiteral;
};
