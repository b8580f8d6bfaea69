// Reading tel URIs; changing and printing them is in xrTelAddress.cpp.
#include "imsframework/ImsLog.h"
#include "sip_utility/src/Parsing.h"
#include "sip_utility/src/xrSipAddressMatch.h"
#include "sip_utility/src/xrTelAddress.h"

using sip_utility::takeMatch;

namespace {

// The special parameters have been read by the time the list is parsed, so one that turns up here
// is repeated or out of place. In "+1;phone-context=a.b;ext=3" the ext comes too late and is
// refused.
bool isOrdinaryParam(const SipParam& p) {
    static constexpr struct {
        std::string_view name;
        const char* logText;
    } kMisplaced[] = {
        {"isub", "SipParamList::parseParamList - duplicate param isub"},
        {"ext", "SipParamList::parseParamList - duplicate param ext"},
        {"phone-context", "SipParamList::parseParamList - duplicate param phone-context"},
    };
    for (const auto& misplaced : kMisplaced) {
        if (p.name.view() == misplaced.name) {
            IMS_LOG(kError, "%s", misplaced.logText);
            return false;
        }
    }
    return true;
}

// [isub / ext] [phone-context], in this order only.
bool parseSpecialParams(SipStrStream& s, SipString& isub, SipString& ext, SipString& phoneContext) {
    // Taking isub skips the branch for ext. In ";isub=1;ext=2" the ext is thus left for the
    // general list, which refuses it; this keeps the two exclusive when reading.
    if (s.skip(";isub=")) {
        if (!takeMatch(s, SipAddressMatchParamChar(), isub)) {
            IMS_LOG(kError, "TelAddress::parseTelNameAddr could not match isub param value");
            return false;
        }
    } else if (s.skip(";ext=") && !takeMatch(s, TelAddressMatchPhoneDigit(), ext)) {
        IMS_LOG(kError, "TelAddress::parseTelNameAddr could not match ext param value");
        return false;
    }
    // An absent parameter is fine and leaves its output untouched; a parameter without a matching
    // value fails the whole address.
    if (s.skip(";phone-context=") && !takeMatch(s, TelAddressMatchContext(), phoneContext)) {
        IMS_LOG(kError, "TelAddress::parseTelNameAddr could not match context param value");
        return false;
    }
    return true;
}

}  // namespace

YORF_EXCEPTION_CODES TelAddrParamList::parseParamList(SipStrStream& s) {
    return parseAllowedParams(s, isOrdinaryParam);
}

// Narrows names to letters, digits and '-'. Unlike the number rules, this one honours the offset.
unsigned TelAddrParamList::matchName(const SipStrStream& s, unsigned off) const {
    return TelAddressMatchParamName().match(s, off);
}

SipParam* TelAddrParamList::firstParam() const {
    return nextParam(nullptr);
}

// The list itself is not sorted. Each call scans it for the smallest name greater than that of
// `p`, ignoring case. For c, a, b the calls yield a, b, c and then null.
SipParam* TelAddrParamList::nextParam(const SipParam* p) const {
    SipParam* smallest = nullptr;
    for (SipParam* candidate = head; candidate != nullptr; candidate = candidate->next) {
        // The comparison must be strict: with an equal name allowed, `p` would be found again and
        // a walk over the list would never end.
        const bool comesLater = p == nullptr || candidate->name.caseCompare(p->name) > 0;
        if (comesLater && (smallest == nullptr || candidate->name.caseCompare(smallest->name) < 0)) {
            smallest = candidate;
        }
    }
    return smallest;
}

TelAddress::TelAddress(const SipString& address) {
    // An empty address stops here with an empty number and the type kUnknown.
    if (address.isEmpty()) {
        IMS_LOG(kError, "TelAddress::TelAddress | NULL or empty address");
        mStatus = kSipBadArgument;
        return;
    }
    SipLWSStrStream s(SipStrStream::Borrowed{address.view()});
    mStatus = parseTelNameAddr(s, &mDisplayName, &mNumber, &mIsub, &mExt, &mPhoneContext, &mParams);
}

// Reads from the caller's own stream, so what is consumed stays consumed, even when parsing fails.
TelAddress::TelAddress(SipStrStream& s) {
    mStatus = parseTelNameAddr(s, &mDisplayName, &mNumber, &mIsub, &mExt, &mPhoneContext, &mParams);
}

// Reads strictly from left to right: display name, '<', scheme, number, special parameters,
// general list, '>'. Outputs are filled along the way, so after a failure the earlier ones may
// already hold new text.
YORF_EXCEPTION_CODES TelAddress::parseTelNameAddr(SipStrStream& s, SipString* displayName, SipString* number,
                                                  SipString* isub, SipString* ext, SipString* phoneContext,
                                                  TelAddrParamList* params) {
    if (displayName == nullptr || number == nullptr || isub == nullptr || ext == nullptr || phoneContext == nullptr ||
        params == nullptr) {
        IMS_LOG(kError, "TelAddress::parseTelNameAddr | Input Parameter NULL");
        return kSipBadArgument;
    }
    // "tel" is also a valid word of a display name in the SIP grammar, so the scheme is tested
    // before a name is tried.
    if (s.lookingAt(kTelScheme) || s.peek(0) == '<') {
        displayName->clear();
    } else if (takeMatch(s, SipAddressMatchDisplayName(), *displayName)) {
        sip_utility::skipLWS(s);
    } else {
        IMS_LOG(kError, "TelAddress::parseTelNameAddr uri doesn't begin with display name or tel: or '<' ");
        return kSipBadArgument;
    }

    mAngleBrackets = s.skip("<");
    // The cached text depends on the brackets, which have just been set anew.
    mText.clear();
    // `Bob tel:+1` is refused; a display name needs the form `Bob <tel:+1>`.
    if (!mAngleBrackets && !displayName->isEmpty()) {
        IMS_LOG(kError, "TelAddress::parseTelNameAddr missing < after display name");
        return kSipBadArgument;
    }
    if (!s.skip(kTelScheme)) {
        IMS_LOG(kError, "TelAddress::parseTelNameAddr missing 'tel:' scheme");
        return kSipBadArgument;
    }
    // Has to wait until the scheme is consumed, because the type is read from the character at the
    // read position.
    mPhoneType = TelAddressMatchPhoneNumber::typeOfNext(s);
    if (!takeMatch(s, TelAddressMatchPhoneNumber(mPhoneType), *number)) {
        IMS_LOG(kError, "TelAddress::parseTelNameAddr parseTelephoneURI no valid phonenumber");
        return kSipBadArgument;
    }
    // Must run before the general list, which refuses these three names.
    if (!parseSpecialParams(s, *isub, *ext, *phoneContext)) {
        return kSipBadArgument;
    }
    if (const auto code = params->parseParamList(s); code != kSipOk) {
        return code;
    }
    // The '>' has to follow the last parameter. Without brackets nothing is checked here, and any
    // further text stays in the stream.
    if (mAngleBrackets && !s.skip(">")) {
        IMS_LOG(kError, "TelAddress::parseTelephoneURI uri with '<' does not terminate with '>'");
        return kSipBadArgument;
    }
    return kSipOk;
}
