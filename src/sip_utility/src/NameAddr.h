// The frame that SIP and tel addresses print around their URI: `display name <` and `>`.
#pragma once

#include "sip_utility/src/xrSipString.h"

namespace sip_utility {

// A short-lived view of the address's display name.
class NameAddrFrame {
public:
    // A display name always brings the brackets.
    NameAddrFrame(const SipString& displayName, bool wantsBrackets)
        : mDisplayName(displayName), mBracketed(wantsBrackets || !displayName.isEmpty()) {}

    unsigned length() const {
        constexpr unsigned kBracketsLength = 2;
        return (mDisplayName.isEmpty() ? 0 : mDisplayName.getLength() + 1) + (mBracketed ? kBracketsLength : 0);
    }

    void open(SipString& out) const {
        if (!mDisplayName.isEmpty()) {
            out.append(mDisplayName);
            out.append(' ');
        }
        if (mBracketed) {
            out.append('<');
        }
    }

    void close(SipString& out) const {
        if (mBracketed) {
            out.append('>');
        }
    }

private:
    const SipString& mDisplayName;
    const bool mBracketed;
};

}  // namespace sip_utility
