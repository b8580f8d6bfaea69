// One SIP or MIME header: a name, a value and the value's parameters. It owns them and is used by one thread at a
// time.
#pragma once

#include "sip_utility/src/xrSipParam.h"
#include "sip_utility/src/xrSipString.h"

// Test `getStatus()` right after construction: every setter and printer overwrites it.
class SipHeader {
public:
    // White space around either text is dropped, and `headerValue` may be empty. Only what is kept is copied.
    SipHeader(const SipString& headerName, const SipString& headerValue);
    virtual ~SipHeader();

    YORF_EXCEPTION_CODES getStatus() const { return status; }
    const SipString& getName() const { return name; }
    // The value without its parameters.
    const SipString& getValue() const { return value; }
    const SipHdrParamList& getParams() const { return params; }

    SipHeaderType lookUpHeaderType(const SipString& headerName) const;

    // A refused change leaves the header as it was. The new name must be of the same type as the old one.
    YORF_EXCEPTION_CODES setName(const SipString& newName);
    // Takes a value without parameters and keeps those that the header has.
    YORF_EXCEPTION_CODES setValue(const SipString& newValue);
    YORF_EXCEPTION_CODES setParameter(const SipString& paramName, const SipString& paramValue);
    YORF_EXCEPTION_CODES removeParameter(const SipString& paramName);

    // The value with its parameters. Never null; valid until the next change.
    const SipString* getHeaderValue();
    unsigned getHeaderValueLength() const;
    // "name: value" without a line end, or an empty text when `getHeaderValue` is empty. Never null; valid until the
    // next change.
    const SipString* toString();
    unsigned getStringLength() const;

private:
    YORF_EXCEPTION_CODES parseValue(const SipString& headerValue);
    void dropCaches();

    SipString name;
    SipString value;
    SipHdrParamList params;
    SipString valueCache;  // of getHeaderValue(); empty when not built
    SipString textCache;   // of toString(); empty when not built
    YORF_EXCEPTION_CODES status = kSipNotConstructed;
};
