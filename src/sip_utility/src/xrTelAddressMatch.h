// The rules of tel URIs (RFC 3966). See xrSipMatch.h for how matchers are used. Unlike all others, the number and
// context matchers measure at the read position and ignore their offset.
#pragma once

#include <cstdint>
#include <string_view>

#include "sip_utility/src/xrSipMatch.h"

inline constexpr std::string_view kTelScheme = "tel:";

enum class TelPhoneType : uint32_t { kUnknown = 0, kLocal = 1, kGlobal = 2 };

// 1 for "-", ".", "(" and ")", else 0.
int XrTelIsVisualSeparator(int c);

// 1*phonedigit
class TelAddressMatchPhoneDigit : public SipMatchCharSet {
public:
    bool matchChar(char c) override;
};

// 1*phonedigit-hex
class TelAddressMatchPhoneDigitHex : public SipMatchCharSet {
public:
    bool matchChar(char c) override;
};

// pname
class TelAddressMatchParamName : public SipMatchCharSet {
public:
    bool matchChar(char c) override;
};

// local-number-digits
class TelAddressMatchLocalPhoneNumber : public SipMatch {
public:
    unsigned doMatch(const SipStrStream& s, unsigned off) override;
};

// global-number-digits
class TelAddressMatchGlobalPhoneNumber : public SipMatch {
public:
    unsigned doMatch(const SipStrStream& s, unsigned off) override;
};

// A number of the given type; nothing for kUnknown.
class TelAddressMatchPhoneNumber : public SipMatch {
public:
    explicit TelAddressMatchPhoneNumber(TelPhoneType phoneType) : mPhoneType(phoneType) {}

    // The type that a number at the read position would have.
    static TelPhoneType typeOfNext(const SipStrStream& s);

    unsigned doMatch(const SipStrStream& s, unsigned off) override;

private:
    TelPhoneType mPhoneType;
};

// descriptor: a host name or a global number
class TelAddressMatchContext : public SipMatch {
public:
    unsigned doMatch(const SipStrStream& s, unsigned off) override;
};
