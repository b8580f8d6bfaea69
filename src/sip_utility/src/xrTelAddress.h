// A tel URI (RFC 3966), bare or in angle brackets with an optional display name. It owns its parts and is used by one
// thread at a time.
#pragma once

#include <vector>

#include "sip_utility/src/xrSipParam.h"
#include "sip_utility/src/xrSipString.h"
#include "sip_utility/src/xrTelAddressMatch.h"

class SipAddress;

// The parameters other than isub, ext and phone-context. They print in the order of their names, as RFC 3966 asks.
class TelAddrParamList : public SipAddrParamList {
public:
    // Refuses "isub", "ext" and "phone-context", whose place is right after the number.
    YORF_EXCEPTION_CODES parseParamList(SipStrStream& s) override;
    unsigned matchName(const SipStrStream& s, unsigned off) const override;
    SipParam* firstParam() const override;
    // The first parameter for a null `p`.
    SipParam* nextParam(const SipParam* p) const override;
};

// Test `getStatus()` right after construction: most operations overwrite it. A refused change leaves the address as
// it was. At most one of isub and ext is set.
class TelAddress {
public:
    // Text after the URI is ignored.
    explicit TelAddress(const SipString& address);
    // Reads one address and leaves the stream after it.
    explicit TelAddress(SipStrStream& s);
    virtual ~TelAddress();

    // The grammar. Besides the outputs it sets this address's phone type and whether it has angle brackets.
    YORF_EXCEPTION_CODES parseTelNameAddr(SipStrStream& s, SipString* displayName, SipString* number, SipString* isub,
                                          SipString* ext, SipString* phoneContext, TelAddrParamList* params);

    YORF_EXCEPTION_CODES getStatus() const { return mStatus; }
    // The parts as written: quotes, the "+" and visual separators are kept.
    const SipString& getDisplayName() const { return mDisplayName; }
    const SipString& getPhoneNumber() const { return mNumber; }
    TelPhoneType getPhoneType() const { return mPhoneType; }
    bool hasAngleBrackets() const { return mAngleBrackets; }

    // An empty name also drops the angle brackets, unless parameters need them.
    YORF_EXCEPTION_CODES setDisplayName(const SipString& displayName);
    // A global number can only become a local one when there is a phone-context.
    YORF_EXCEPTION_CODES setPhoneNumber(const SipString& number);
    // These three leave the status alone, and an empty value changes nothing.
    YORF_EXCEPTION_CODES setISDNSubAddr(const SipString& isub);
    YORF_EXCEPTION_CODES setExtension(const SipString& ext);
    YORF_EXCEPTION_CODES setContext(const SipString& phoneContext);

    // Any parameter, the three above included, by its name in any case.
    YORF_EXCEPTION_CODES setParameter(const SipString& name, const SipString& value);
    // A local number keeps its phone-context.
    YORF_EXCEPTION_CODES removeParameter(const SipString& name);
    // Null when it is absent.
    const SipString* getParameter(const SipString& name) const;
    // A null-terminated array that is valid until a parameter changes. Null when there is no parameter.
    const SipString* const* getParameterNames();

    // Replaces `out` by the URI without its "tel:".
    YORF_EXCEPTION_CODES getURIString(SipString& out) const;
    // The length of the URI with its "tel:".
    unsigned getURIStringLength() const;
    // Valid until the next change.
    const SipString& toString();
    unsigned getStringLength() const;

    // Replaces `out` by the rest of `in` in lower case, with what a SIP user part cannot hold escaped.
    static YORF_EXCEPTION_CODES convertTelToSipUserInfoSyntax(SipStrStream& in, SipString& out);
    // Sets the user and display name of `sip` and makes user=phone its only parameter (RFC 3261 section 19.1.6).
    YORF_EXCEPTION_CODES toSipAddress(SipAddress& sip);

private:
    // A parameter that has a field of its own.
    struct SpecialParam {
        const char* name;
        SipString TelAddress::*field;
        YORF_EXCEPTION_CODES (TelAddress::*set)(const SipString&);
        const char* onMissingValue;
    };
    // In the order of printing.
    static const SpecialParam kSpecialParams[3];

    static const SpecialParam* findSpecialParam(const SipString& name);
    YORF_EXCEPTION_CODES setSpecialParam(SipString& field, SipMatch&& rule, const SipString& value,
                                         const char* onMismatch);
    YORF_EXCEPTION_CODES appendSubscriber(SipString& out) const;
    bool hasParameters() const;
    void dropCaches();

    SipString mDisplayName;
    SipString mNumber;
    SipString mIsub;
    SipString mExt;
    SipString mPhoneContext;
    TelAddrParamList mParams;
    bool mAngleBrackets = false;
    TelPhoneType mPhoneType = TelPhoneType::kUnknown;
    YORF_EXCEPTION_CODES mStatus = kSipOk;
    SipString mText;                                // cache of toString(); empty when not built
    std::vector<const SipString*> mParamNameArray;  // cache of getParameterNames(); empty when not built
    std::vector<SipString> mSpecialNames;           // what the first entries of mParamNameArray point at
};
