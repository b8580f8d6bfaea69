// Changing, printing and converting tel URIs; reading them is in xrTelAddressParse.cpp.
#include "sip_utility/src/xrTelAddress.h"

#include <cstring>
#include <string>

#include "imsframework/ImsLog.h"
#include "sip_utility/src/Ascii.h"
#include "sip_utility/src/NameAddr.h"
#include "sip_utility/src/Parsing.h"
#include "sip_utility/src/xrSipAddress.h"

using sip_utility::NameAddrFrame;
using sip_utility::toByte;

namespace {

// Indexed by half a byte; its size, 16, also serves as the base when a byte is split into two
// digits.
constexpr std::string_view kHexDigits = "0123456789abcdef";
// The ";" and the "=" around a parameter's name.
constexpr unsigned kParamPunctuationLength = 2;

// Replaces `field` when `rule` matches all of `value`. Trailing text is refused without a log line.
YORF_EXCEPTION_CODES assignMatch(SipString& field, SipMatch&& rule, const SipString& value, const char* onMismatch) {
    // The field is assigned only after the whole value has matched, so a refused value leaves the
    // old text in place.
    const auto match = sip_utility::matchWhole(value, std::move(rule));
    if (match.text.empty()) {
        IMS_LOG(kError, "%s", onMismatch);
    }
    return match.isValid() ? field.assign(match.text) : kSipBadArgument;
}

}  // namespace

// Ties each name to its field, its setter and the log text for an empty value. Lookup, printing,
// length and name listing all loop over this table, so the order of the rows is the order in the
// printed URI.
const TelAddress::SpecialParam TelAddress::kSpecialParams[] = {
    {"isub", &TelAddress::mIsub, &TelAddress::setISDNSubAddr, "isub BNF does not allow parameter without value"},
    {"ext", &TelAddress::mExt, &TelAddress::setExtension, "extension BNF does not allow parameter without value"},
    {"phone-context", &TelAddress::mPhoneContext, &TelAddress::setContext,
     "context BNF does not allow parameter without value"},
};

TelAddress::~TelAddress() = default;

// A refused name returns before the cached text is cleared, because the address has not changed.
// The parameter name cache is left alone, as it does not depend on the display name.
YORF_EXCEPTION_CODES TelAddress::setDisplayName(const SipString& displayName) {
    if (displayName.isEmpty()) {
        mDisplayName.clear();
        mAngleBrackets = false;
    } else {
        const auto match = sip_utility::matchWhole(displayName, SipAddressMatchDisplayName());
        if (match.text.empty()) {
            IMS_LOG(kError, "TelAddress::setDisplayName | parsing failed");
            return mStatus = kSipBadArgument;
        }
        if (match.hasTrailingText) {
            IMS_LOG(kError, "TelAddress::setDisplayName | trailing characters in display name");
            return mStatus = kSipBadArgument;
        }
        mDisplayName.assign(match.text);
    }
    mText.clear();
    return mStatus = kSipOk;
}

YORF_EXCEPTION_CODES TelAddress::setPhoneNumber(const SipString& number) {
    if (number.isEmpty()) {
        IMS_LOG(kFlow, "TelAddress::setPhoneNumber | NULL or empty string");
        return mStatus = kSipBadArgument;
    }
    // The first character decides the type: "+1-212" is global, "911" is local. The number is then
    // matched by the rule of that type.
    const auto type = TelAddressMatchPhoneNumber::typeOfNext(SipLWSStrStream(number));
    // Only the change from global to local is checked here. The context must therefore be set
    // before the local number, not after it.
    if (mPhoneType == TelPhoneType::kGlobal && type == TelPhoneType::kLocal && mPhoneContext.isEmpty()) {
        IMS_LOG(kError,
                "Converting from global to local phone number type not allowed unless phone-context parameter is set");
        return mStatus = kSipBadArgument;
    }
    mStatus =
        assignMatch(mNumber, TelAddressMatchPhoneNumber(type), number, "TelAddress::setPhoneNumber | parsing failed");
    if (mStatus == kSipOk) {
        // The type follows the number only once the number has been accepted, so the two stay in
        // step when a value is refused.
        mPhoneType = type;
        mText.clear();
    }
    return mStatus;
}

// The empty test comes before the exclusion test, so an empty value succeeds even while ext is
// set. With ext=12 present, a non-empty isub is refused until ext is removed; replacing one isub
// by another is allowed.
YORF_EXCEPTION_CODES TelAddress::setISDNSubAddr(const SipString& isub) {
    if (isub.isEmpty()) {
        IMS_LOG(kFlow, "TelAddress::setISDNSubAddr | NULL or empty ISDNSubAddr");
        return kSipOk;
    }
    if (!mExt.isEmpty()) {
        IMS_LOG(kFlow, "TelAddress::setISDNSubAddr | mutual exclusive ext param exists already");
        return kSipBadArgument;
    }
    return setSpecialParam(mIsub, SipAddressMatchParamChar(), isub, "TelAddress::setISDNSubAddr | parsing failed");
}

// Mirror image of setISDNSubAddr: a non-empty isub blocks it. Both sides need the check, since
// either parameter may be set first.
YORF_EXCEPTION_CODES TelAddress::setExtension(const SipString& ext) {
    if (ext.isEmpty()) {
        IMS_LOG(kFlow, "TelAddress::setExtension | NULL or empty string");
        return kSipOk;
    }
    if (!mIsub.isEmpty()) {
        IMS_LOG(kFlow, "TelAddress::setExtension | mutual exclusive isub param exists already");
        return kSipBadArgument;
    }
    return setSpecialParam(mExt, TelAddressMatchPhoneDigit(), ext, "TelAddress::setExtension | parsing failed");
}

YORF_EXCEPTION_CODES TelAddress::setContext(const SipString& phoneContext) {
    if (phoneContext.isEmpty()) {
        IMS_LOG(kFlow, "TelAddress::setContext | NULL or empty string");
        return kSipOk;
    }
    return setSpecialParam(mPhoneContext, TelAddressMatchContext(), phoneContext,
                           "TelAddress::setContext | parsing failed");
}

// Shared tail of the three setters. It returns the code without storing it in mStatus;
// setParameter does that when the call comes through there.
YORF_EXCEPTION_CODES TelAddress::setSpecialParam(SipString& field, SipMatch&& rule, const SipString& value,
                                                 const char* onMismatch) {
    const auto code = assignMatch(field, std::move(rule), value, onMismatch);
    if (code == kSipOk) {
        dropCaches();
    }
    return code;
}

// The result points into the static table, so it stays valid and is the same for every address.
// Null means that the name belongs to the general list.
const TelAddress::SpecialParam* TelAddress::findSpecialParam(const SipString& name) {
    for (const SpecialParam& special : kSpecialParams) {
        if (name.caseCompare(special.name) == 0) {
            return &special;
        }
    }
    return nullptr;
}

YORF_EXCEPTION_CODES TelAddress::setParameter(const SipString& name, const SipString& value) {
    const SpecialParam* special = findSpecialParam(name);
    if (special == nullptr) {
        mStatus = mParams.setParameter(name, value);
    } else if (value.isEmpty()) {
        // An empty value has to be caught here, because the setters themselves report kSipOk for
        // one and the caller would take the parameter as set.
        IMS_LOG(kError, "%s", special->onMissingValue);
        mStatus = kSipBadArgument;
    } else {
        mStatus = (this->*special->set)(value);
    }
    // Done on failure too; a needless drop merely costs a rebuild on the next request.
    dropCaches();
    return mStatus;
}

YORF_EXCEPTION_CODES TelAddress::removeParameter(const SipString& name) {
    const SpecialParam* special = findSpecialParam(name);
    if (special == nullptr) {
        // A local number needs its phone-context, so that field is refused below while the type is
        // local. For the other special parameters, removing one that is absent still gives kSipOk.
        mStatus = mParams.removeParameter(name);
    } else if (special->field == &TelAddress::mPhoneContext && mPhoneType == TelPhoneType::kLocal) {
        IMS_LOG(kError, "TelAddress::removeParameter | trying to remove 'phone-context' from Local phone type");
        mStatus = kSipBadArgument;
    } else {
        (this->*special->field).clear();
        mStatus = kSipOk;
    }
    dropCaches();
    return mStatus;
}

const SipString* TelAddress::getParameter(const SipString& name) const {
    const SpecialParam* special = findSpecialParam(name);
    if (special == nullptr) {
        return mParams.getParameter(name);
    }
    const SipString& value = this->*special->field;
    // An empty field is how an absent special parameter is stored. Otherwise the pointer leads
    // into this object, and a later change of the parameter shows through it.
    return value.isEmpty() ? nullptr : &value;
}

const SipString* const* TelAddress::getParameterNames() {
    mStatus = kSipOk;
    // The array is built on the first call and reused until dropCaches. With ext=12 and a listed
    // parameter "foo" it holds "ext", "foo" and the closing null.
    if (mParamNameArray.empty() && hasParameters()) {
        for (const SpecialParam& special : kSpecialParams) {
            if (!(this->*special.field).isEmpty()) {
                mSpecialNames.emplace_back(special.name);
            }
        }
        // Pointers are taken in a second loop, once mSpecialNames has its final size. Taken while
        // it was still growing, they could dangle after a reallocation.
        for (const SipString& name : mSpecialNames) {
            mParamNameArray.push_back(&name);
        }
        for (auto* name = mParams.getParameterNames(&mStatus); name != nullptr && *name != nullptr; ++name) {
            mParamNameArray.push_back(*name);
        }
        mParamNameArray.push_back(nullptr);
    }
    // The array always gets a closing null when built, so it is empty only if there are no
    // parameters.
    return mParamNameArray.empty() ? nullptr : mParamNameArray.data();
}

bool TelAddress::hasParameters() const {
    return !mIsub.isEmpty() || !mExt.isEmpty() || !mPhoneContext.isEmpty() || !mParams.isEmpty();
}

// mParamNameArray points into mSpecialNames, so the two must be cleared together. Any change to a
// parameter has to end up here, or old text and names would be handed out.
void TelAddress::dropCaches() {
    mText.clear();
    mParamNameArray.clear();
    mSpecialNames.clear();
}

YORF_EXCEPTION_CODES TelAddress::getURIString(SipString& out) const {
    out.clear();
    // Reserves room for "tel:" as well, four characters more than are appended here.
    out.reserve(getURIStringLength());
    return appendSubscriber(out);
}

// Appends without clearing, which lets toString put the scheme in front. Number "+1212" with ext
// "34" gives "+1212;ext=34", followed by the general list.
YORF_EXCEPTION_CODES TelAddress::appendSubscriber(SipString& out) const {
    out.append(mNumber);
    for (const SpecialParam& special : kSpecialParams) {
        if (const SipString& value = this->*special.field; !value.isEmpty()) {
            out.append(';');
            out.append(special.name);
            out.append('=');
            out.append(value);
        }
    }
    return mParams.appendToString(out);
}

// Must count what appendSubscriber writes. For "tel:+1212;ext=34" that is 4 for the scheme, 5 for
// the number and 2 + 3 + 2 for ext, 16 in all.
unsigned TelAddress::getURIStringLength() const {
    size_t length = kTelScheme.size() + mNumber.getLength() + mParams.getStringLength();
    for (const SpecialParam& special : kSpecialParams) {
        if (const SipString& value = this->*special.field; !value.isEmpty()) {
            length += kParamPunctuationLength + std::strlen(special.name) + value.getLength();
        }
    }
    return static_cast<unsigned>(length);
}

const SipString& TelAddress::toString() {
    if (mText.isEmpty()) {
        mText.reserve(getStringLength());
        // Parameters force the brackets, because in a SIP header a ';' after a bare URI would
        // start a header parameter. getStringLength must use the same condition to reserve the
        // right size.
        const NameAddrFrame frame(mDisplayName, mAngleBrackets || hasParameters());
        frame.open(mText);
        mText.append(kTelScheme.data(), kTelScheme.size());
        appendSubscriber(mText);
        frame.close(mText);
    }
    mStatus = kSipOk;
    return mText;
}

unsigned TelAddress::getStringLength() const {
    return NameAddrFrame(mDisplayName, mAngleBrackets || hasParameters()).length() + getURIStringLength();
}

YORF_EXCEPTION_CODES TelAddress::convertTelToSipUserInfoSyntax(SipStrStream& in, SipString& out) {
    std::string user;
    while (!in.done()) {
        // Each turn takes either a run of at least one accepted character or a single refused one,
        // so the loop reaches the end of the input.
        if (const unsigned n = SipAddressMatchUser().match(in, 0)) {
            for (const char c : in.take(n)) {
                user += static_cast<char>(sip_utility::toLower(toByte(c)));
            }
        } else {
            const size_t byte = toByte(in.take(1).front());
            // High half first: a refused '#' is 35, and 35 / 16 = 2 with remainder 3 gives "%23".
            user += {'%', kHexDigits[byte / kHexDigits.size()], kHexDigits[byte % kHexDigits.size()]};
        }
    }
    return out.assign(user);
}

// The tel parameters are not lost: they are part of the subscriber text and so travel inside the
// SIP user part.
YORF_EXCEPTION_CODES TelAddress::toSipAddress(SipAddress& sip) {
    SipString subscriber;
    getURIString(subscriber);
    SipStrStream s(SipStrStream::Borrowed{subscriber.view()});
    if (!s.hasText()) {
        IMS_LOG(kError, "TelAddress::toSipAddress | SipStrStream constructor failed");
        return kSipNotConstructed;
    }
    SipString user;
    convertTelToSipUserInfoSyntax(s, user);
    if (sip.setUser(user) != kSipOk || sip.setDisplayName(mDisplayName) != kSipOk) {
        return sip.getStatus();
    }
    // Clearing has to come before setting, or user=phone would be removed as well.
    sip.clearParameters();
    return sip.setParameter("user", "phone");
}
