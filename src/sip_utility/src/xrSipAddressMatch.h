// The rules of RFC 3261 that only addresses need. See xrSipMatch.h for how matchers are used.
#pragma once

#include "sip_utility/src/xrSipMatch.h"

// scheme
class SipAddressMatchScheme : public SipMatch {
public:
    unsigned doMatch(const SipStrStream& s, unsigned off) override;
};

// What follows the first letter of a scheme
class SipAddressMatchSchemeTrailing : public SipMatchCharSet {
public:
    bool matchChar(char c) override;
};

// user
class SipAddressMatchUser : public SipMatchEscapedCharSet {
public:
    bool matchChar(char c) override;
};

// password
class SipAddressMatchPassword : public SipMatchEscapedCharSet {
public:
    bool matchChar(char c) override;
};

// user [":" password], without the "@"
class SipAddressMatchUserInfo : public SipMatch {
public:
    unsigned doMatch(const SipStrStream& s, unsigned off) override;
};

// display-name, without the white space after it
class SipAddressMatchDisplayName : public SipMatch {
public:
    unsigned doMatch(const SipStrStream& s, unsigned off) override;
};

// hname, hvalue
class SipAddressMatchHNameValue : public SipMatchEscapedCharSet {
public:
    bool matchChar(char c) override;
};

// headers = "?" header *("&" header). One malformed header refuses them all.
class SipAddressMatchHeaders : public SipMatch {
public:
    unsigned doMatch(const SipStrStream& s, unsigned off) override;
};
