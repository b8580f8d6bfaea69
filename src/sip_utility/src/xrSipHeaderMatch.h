// The rules of header values. See xrSipMatch.h for how matchers are used.
#pragma once

#include "sip_utility/src/xrSipMatch.h"
#include "sip_utility/src/xrSipParam.h"

// A value without its parameters: one token for an authentication header, words for any other.
class SipHeaderMatchValue : public SipMatch {
public:
    explicit SipHeaderMatchValue(SipHeaderType headerType) : mHeaderType(headerType) {}

    unsigned doMatch(const SipStrStream& s, unsigned off) override;

private:
    SipHeaderType mHeaderType;
};

// Words separated by LWS, without the white space after the last
class SipNonAuthHeaderMatchValue : public SipMatch {
public:
    unsigned doMatch(const SipStrStream& s, unsigned off) override;

    // Whether all of `text`, which is not empty, is one word of visible bytes without quotes, brackets or ";": what
    // this rule takes whole, with nothing after it, and what most values are.
    static bool isPlainWord(std::string_view text);
};

// One word: visible characters, quoted strings and URIs in angle brackets, up to white space or ";". A stray ">",
// a control byte or a non-ASCII byte outside quotes refuses the whole word.
class SipHeaderMatchIHeaderChars : public SipMatch {
public:
    unsigned doMatch(const SipStrStream& s, unsigned off) override;
};

// scheme ":" opaque-part (RFC 2396)
class SipHeaderMatchAbsoluteURI : public SipMatch {
public:
    unsigned doMatch(const SipStrStream& s, unsigned off) override;
};
