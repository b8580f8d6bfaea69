// The port of a SIP URI. A plain value.
#pragma once

#include <cstdint>

#include "sip_utility/src/xrSipString.h"

class SipPort {
public:
    // 0 means that no port is given.
    explicit SipPort(uint16_t port = 0) : mPort(port) {}
    SipPort(const SipPort&) = default;
    SipPort& operator=(const SipPort&) = default;
    virtual ~SipPort();

    // Reads up to five digits. A refused number leaves the port as it was.
    YORF_EXCEPTION_CODES set(SipStrStream& s);

    uint16_t getValue() const { return mPort; }
    bool isSet() const { return mPort != 0; }

    // The decimal digits alone, without a colon.
    unsigned getStringLength() const;
    YORF_EXCEPTION_CODES appendToString(SipString& out) const;

private:
    uint16_t mPort;
};
