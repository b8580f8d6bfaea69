/*
 * Measures how much of a stream fits the grammar of telephone numbers and phone contexts. A result
 * of zero means no match, and the stream is never advanced here, so the caller decides whether to
 * consume the text. The number rules first measure a run of permitted characters and then refuse a
 * run made of visual separators alone. The rule for either type picks one of them by the type it
 * was constructed with, which callers can get from a look at the first character.
 */
#include "sip_utility/src/xrTelAddressMatch.h"

#include <algorithm>

#include "imsframework/ImsLog.h"
#include "sip_utility/src/Ascii.h"

using sip_utility::isOneOf;
using sip_utility::toByte;

namespace {

// Also true for empty text; both callers have returned already when their run has length zero.
bool onlyVisualSeparators(std::string_view digits) {
    return std::all_of(digits.begin(), digits.end(), [](char c) { return XrTelIsVisualSeparator(toByte(c)) != 0; });
}

}  // namespace

int XrTelIsVisualSeparator(int c) {
    return isOneOf(c, "-.()") ? 1 : 0;
}

bool TelAddressMatchPhoneDigit::matchChar(char c) {
    return XrSipIsDigit(toByte(c)) || XrTelIsVisualSeparator(toByte(c)) != 0;
}

bool TelAddressMatchPhoneDigitHex::matchChar(char c) {
    return XrSipIsHexDigit(toByte(c)) || c == '*' || c == '#' || XrTelIsVisualSeparator(toByte(c)) != 0;
}

bool TelAddressMatchParamName::matchChar(char c) {
    return XrSipIsAlnum(toByte(c)) || c == '-';
}

unsigned TelAddressMatchLocalPhoneNumber::doMatch(const SipStrStream& s, unsigned /*off*/) {
    const unsigned n = TelAddressMatchPhoneDigitHex().match(s, 0);
    if (n == 0) {
        IMS_LOG(kFlow, "TelAddressMatchLocalPhoneNumber: Did not find phonedigithex to start local phonenumber");
        return 0;
    }
    // For "12-34;ext=5" the run is "12-34" and the result 5, while "(-)" is refused here.
    if (onlyVisualSeparators(s.rest().substr(0, n))) {
        IMS_LOG(kFlow, "TelAddressMatchLocalPhoneNumber: no (HEXDIG / '*' / '#') in Stream");
        return 0;
    }
    return n;
}

unsigned TelAddressMatchGlobalPhoneNumber::doMatch(const SipStrStream& s, unsigned /*off*/) {
    if (s.peek(0) != '+') {
        IMS_LOG(kFlow, "TelAddressMatchGlobalPhoneNumber: Did not find '+' for global phone number");
        return 0;
    }
    // Offset 1 steps over the '+', which the digit rule would refuse. "+1-212" gives a run of 5,
    // and the sum below adds the '+' for 6.
    const unsigned n = TelAddressMatchPhoneDigit().match(s, 1);
    if (n == 0) {
        IMS_LOG(kFlow, "TelAddressMatchGlobalPhoneNumber: No phonedigit found");
        return 0;
    }
    if (onlyVisualSeparators(s.rest().substr(1, n))) {
        IMS_LOG(kFlow, "TelAddressMatchGlobalPhoneNumber: no DIGIT in Stream");
        return 0;
    }
    return 1 + n;
}

// Looks at one character, so kLocal means just "no plus sign", not that a valid number follows.
TelPhoneType TelAddressMatchPhoneNumber::typeOfNext(const SipStrStream& s) {
    return s.peek(0) == '+' ? TelPhoneType::kGlobal : TelPhoneType::kLocal;
}

unsigned TelAddressMatchPhoneNumber::doMatch(const SipStrStream& s, unsigned /*off*/) {
    switch (mPhoneType) {
        case TelPhoneType::kLocal:
            return TelAddressMatchLocalPhoneNumber().match(s, 0);
        case TelPhoneType::kGlobal:
            return TelAddressMatchGlobalPhoneNumber().match(s, 0);
        default:
            return 0;
    }
}

unsigned TelAddressMatchContext::doMatch(const SipStrStream& s, unsigned /*off*/) {
    unsigned n = SipMatchHostname().match(s, 0);
    if (n == 0) {
        // Tried only when no host name fits; this is what admits a context such as "+1".
        n = TelAddressMatchGlobalPhoneNumber().match(s, 0);
    }
    if (n == 0) {
        IMS_LOG(kFlow, "TelAddressMatchContext: Could not match descriptor BNF");
    }
    return n;
}
