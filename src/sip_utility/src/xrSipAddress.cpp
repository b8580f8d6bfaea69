/*
 * Reads, edits and writes SIP addresses, with or without a display name and angle brackets, and
 * the wildcard "*". The constructors parse text into scheme, user, host, port and parameters; the
 * setters check a new value before storing it and drop the cached texts that it makes stale.
 * getURI and toString rebuild those texts on demand. mStatus keeps the outcome of the latest
 * operation that sets it, so after construction it tells whether the parse succeeded.
 */
#include "sip_utility/src/xrSipAddress.h"

#include "imsframework/ImsLog.h"
#include "sip_utility/src/NameAddr.h"
#include "sip_utility/src/Parsing.h"

using sip_utility::NameAddrFrame;
using sip_utility::skipLWS;
using sip_utility::takeMatch;

namespace {

constexpr unsigned short kSipPort = 5060;
constexpr unsigned short kSipsPort = 5061;

}  // namespace

// A part that is set as text, and what its setter logs.
struct SipAddress::Part {
    // A pointer to member lets setPart serve four fields with one body.
    SipString SipAddress::*field;
    const char* onWildcard;
    const char* onEmpty;  // null when the part is optional
    const char* onMismatch;
    const char* onTrailingText;
};

SipAddress::SipAddress(const SipString& address) {
    mStatus = parse(address);
}

SipAddress::SipAddress(const SipString& displayName, const SipString& uri) {
    // The display name may be empty, but the URI may not. Parameters in the URI are kept here,
    // unlike in setURI.
    if (uri.isEmpty()) {
        refuse("SipAddress::SipAddress | empty URI");
    } else if (setDisplayName(displayName) == kSipOk) {
        SipLWSStrStream s(SipStrStream::Borrowed{uri.view()});
        mStatus = parseAnyURI(s, &mScheme, &mUser, &mHost, &mPort, &mParams);
    }
}

// Reads one address and leaves whatever follows the '>' in the stream for the caller.
SipAddress::SipAddress(SipStrStream& s) {
    if (!s.hasText()) {
        refuse("SipAddress::SipAddress | invalid SipStrStream argument");
        return;
    }
    skipLWS(s);
    mStatus = parseNameAddr(s, &mDisplayName, &mScheme, &mUser, &mHost, &mPort, &mParams);
}

SipAddress::~SipAddress() = default;

YORF_EXCEPTION_CODES SipAddress::parse(const SipString& address) {
    if (address.isEmpty()) {
        return refuse("SipAddress::SipAddress | NULL or empty address");
    }
    SipLWSStrStream s(SipStrStream::Borrowed{address.view()});
    // The match has to cover the whole address, so a '*' with other text after it is not a
    // wildcard.
    if (SipMatchLWSChar('*').match(s, 0) == address.getLength()) {
        mWildcard = true;
        // Filling both caches lets getURI and toString return "*" without building anything. It
        // could not be rebuilt from the parts, which stay empty, so the setters refuse a wildcard
        // before they touch the caches.
        mText = mUri = "*";
        return kSipOk;
    }
    const unsigned scheme = SipAddressMatchScheme().match(s, 0);
    if (scheme == 0 || s.peek(scheme) != ':') {
        return parseNameAddr(s, &mDisplayName, &mScheme, &mUser, &mHost, &mPort, &mParams);
    }
    const auto code = parseAddrSpec(s, &mScheme, &mUser, &mHost, &mPort, &mParams);
    // A bare address has no closing bracket to mark its end, so it must use up the whole text.
    return code == kSipOk && !s.done() ? kSipBadArgument : code;
}

// Fills the outputs as it reads, so after a failure the earlier ones may already be set. Callers
// that must keep old values pass temporaries, as setURI does.
YORF_EXCEPTION_CODES SipAddress::parseAddrSpec(SipStrStream& s, SipString* scheme, SipString* user, SipString* host,
                                               SipPort* port, SipAddrParamList* params) {
    if (scheme == nullptr || user == nullptr || host == nullptr || port == nullptr || params == nullptr) {
        IMS_LOG(kError, "SipAddress::parseAddrSpec | Input Parameter NULL");
        return kSipBadArgument;
    }
    const unsigned schemeLength = SipAddressMatchScheme().match(s, 0);
    if (schemeLength == 0) {
        IMS_LOG(kError, "SipAddress::parseURI - couldn't find scheme");
        return kSipBadArgument;
    }
    if (s.peek(schemeLength) != ':') {
        IMS_LOG(kError, "SipAddress::parseURI missing ':' after scheme");
        return kSipBadArgument;
    }
    s.get(schemeLength, *scheme);
    s.skip(":");

    // Text counts as user info only if '@' follows it. In "sip:example.com:5070" there is none, so
    // nothing is consumed and the host is read from the same place.
    if (const unsigned n = SipAddressMatchUserInfo().match(s, 0); n != 0 && s.peek(n) == '@') {
        s.get(n, *user);
        s.skip("@");
    }
    if (!takeMatch(s, SipMatchHost(), *host)) {
        IMS_LOG(kError, "SipAddress::parseURI couldn't find host");
        return kSipBadArgument;
    }
    if (s.skip(":")) {
        if (const auto code = port->set(s); code != kSipOk) {
            return code;
        }
    }
    if (const auto code = params->parseParamList(s); code != kSipOk) {
        return code;
    }
    // The headers at the end of a URI are read past but not stored, so getURI and toString do not
    // write them back.
    return s.discard(SipAddressMatchHeaders().match(s, 0));
}

YORF_EXCEPTION_CODES SipAddress::parseURI(SipStrStream& s, SipString* scheme, SipString* user, SipString* host,
                                          SipPort* port, SipAddrParamList* params) {
    if (!s.skip("<")) {
        return kSipBadArgument;
    }
    const auto code = parseAddrSpec(s, scheme, user, host, port, params);
    if (code == kSipOk && !s.skip(">")) {
        IMS_LOG(kError, "SipAddress::parseURI missing '>'");
        return kSipBadArgument;
    }
    return code;
}

YORF_EXCEPTION_CODES SipAddress::parseAnyURI(SipStrStream& s, SipString* scheme, SipString* user, SipString* host,
                                             SipPort* port, SipAddrParamList* params) {
    // Brackets are optional here. Only the bare form is checked for trailing text, because a
    // bracketed one ends at its '>'.
    if (s.peek(0) == '<') {
        return parseURI(s, scheme, user, host, port, params);
    }
    const auto code = parseAddrSpec(s, scheme, user, host, port, params);
    if (code == kSipOk && !s.done()) {
        IMS_LOG(kError, "SipAddress::SipAddress | trailing chars in URI");
        return kSipBadArgument;
    }
    return code;
}

YORF_EXCEPTION_CODES SipAddress::parseNameAddr(SipStrStream& s, SipString* displayName, SipString* scheme,
                                               SipString* user, SipString* host, SipPort* port,
                                               SipAddrParamList* params) {
    if (s.peek(0) != '<') {
        // Without a '<' in front there must be a display name, so a caller that passes null for it
        // accepts only the bracketed form.
        if (displayName == nullptr || !takeMatch(s, SipAddressMatchDisplayName(), *displayName)) {
            IMS_LOG(kError, "SipAddress::parseNameAddr | invalid display name");
            return kSipBadArgument;
        }
        skipLWS(s);
    }
    return parseURI(s, scheme, user, host, port, params);
}

unsigned short SipAddress::getPort() const {
    // A wildcard has no scheme to derive a default from, so its stored value is returned as it is.
    if (mWildcard || mPort.isSet()) {
        return mPort.getValue();
    }
    // The comparison ignores case, so "SIPS" also gives 5061; any other scheme gives 5060. The
    // default is not stored, and getURI does not write it.
    return mScheme.caseCompare("sips") == 0 ? kSipsPort : kSipPort;
}

// The display name and the user are optional: an empty value removes them. The scheme and the host
// cannot be removed, because getURI writes both without a test.
YORF_EXCEPTION_CODES SipAddress::setDisplayName(const SipString& displayName) {
    static constexpr Part kPart{
        .field = &SipAddress::mDisplayName,
        .onWildcard = "SipAddress::setDisplayName | cannot modify wildcard address",
        .onEmpty = nullptr,
        .onMismatch = "SipAddress::setDisplayName | parsing failed",
        .onTrailingText = "SipAddress::setDisplayName | trailing characters in display name",
    };
    return setPart(kPart, SipAddressMatchDisplayName(), displayName);
}

YORF_EXCEPTION_CODES SipAddress::setScheme(const SipString& scheme) {
    static constexpr Part kPart{
        .field = &SipAddress::mScheme,
        .onWildcard = "SipAddress::setScheme | cannot modify wildcard address",
        .onEmpty = "SipAddress::setScheme | NULL or empty scheme",
        .onMismatch = "SipAddress::setScheme | parsing failed",
        .onTrailingText = "SipAddress::setScheme | trailing characters in scheme",
    };
    return setPart(kPart, SipAddressMatchScheme(), scheme);
}

YORF_EXCEPTION_CODES SipAddress::setUser(const SipString& user) {
    static constexpr Part kPart{
        .field = &SipAddress::mUser,
        .onWildcard = "SipAddress::setUser | cannot modify wildcard address",
        .onEmpty = nullptr,
        .onMismatch = "SipAddress::setUser | parsing failed",
        .onTrailingText = "SipAddress::setUser | trailing characters in user",
    };
    return setPart(kPart, SipAddressMatchUserInfo(), user);
}

YORF_EXCEPTION_CODES SipAddress::setHost(const SipString& host) {
    static constexpr Part kPart{
        .field = &SipAddress::mHost,
        .onWildcard = "SipAddress::setHost | cannot modify wildcard address",
        .onEmpty = "SipAddress::setHost | NULL or empty host",
        .onMismatch = "SipAddress::setHost | parsing failed",
        .onTrailingText = "SipAddress::setHost | trailing characters in host",
    };
    return setPart(kPart, SipMatchHost(), host);
}

// Changes the field only once the value has passed its rule. A refused value leaves the field and
// both caches as they were and shows only in mStatus.
YORF_EXCEPTION_CODES SipAddress::setPart(const Part& part, SipMatch&& rule, const SipString& value) {
    if (mWildcard) {
        return refuse(part.onWildcard);
    }
    if (value.isEmpty()) {
        if (part.onEmpty != nullptr) {
            return refuse(part.onEmpty);
        }
        (this->*part.field).clear();
    } else {
        const auto match = sip_utility::matchWhole(value, std::move(rule));
        if (!match.isValid()) {
            // Matched text in an invalid result means that the value began well but had more
            // behind it; no text means that the rule did not fit at all.
            return refuse(match.text.empty() ? part.onMismatch : part.onTrailingText);
        }
        (this->*part.field).assign(match.text);
    }
    mText.clear();
    // The URI does not contain the display name, so a new name leaves the cached URI valid.
    if (part.field != &SipAddress::mDisplayName) {
        mUri.clear();
    }
    return mStatus = kSipOk;
}

YORF_EXCEPTION_CODES SipAddress::setPort(unsigned short port) {
    if (mWildcard) {
        return refuse("SipAddress::setPort | cannot modify wildcard address");
    }
    mPort = SipPort(port);
    dropCaches();
    return mStatus = kSipOk;
}

YORF_EXCEPTION_CODES SipAddress::setURI(const SipString& uri) {
    if (mWildcard) {
        return refuse("SipAddress::setURI | cannot modify wildcard address");
    }
    SipLWSStrStream s(SipStrStream::Borrowed{uri.view()});
    // Gives kSipNotConstructed where the other setters answer a bad value with kSipBadArgument.
    if (!s.hasText()) {
        IMS_LOG(kError, "SipAddress::setURI | SipStrStream constructor failed");
        return mStatus = kSipNotConstructed;
    }
    // Parsing into locals keeps the address whole if the new URI is malformed.
    SipString scheme;
    SipString user;
    SipString host;
    SipPort port;
    // Parameters in the new URI are parsed, so that they are checked, and then discarded. The
    // address keeps the parameters and the display name it had.
    SipAddrParamList dropped;
    mStatus = parseAnyURI(s, &scheme, &user, &host, &port, &dropped);
    if (mStatus == kSipOk) {
        mScheme = scheme;
        mUser = user;
        mHost = host;
        mPort = port;
        dropCaches();
    }
    return mStatus;
}

YORF_EXCEPTION_CODES SipAddress::setParameter(const SipString& name, const SipString& value) {
    if (mWildcard) {
        return refuse("SipAddress::setParameter | cannot modify wildcard address");
    }
    mStatus = mParams.setParameter(name, value);
    // Also done when the list refuses the parameter; the texts are then just built again on the
    // next request.
    dropCaches();
    return mStatus;
}

void SipAddress::removeParameter(const SipString& name) {
    if (mWildcard) {
        IMS_LOG(kError, "SipAddress::removeParameter | cannot modify wildcard address");
    } else {
        mParams.removeParameter(name);
        dropCaches();
    }
    // A wildcard is left unchanged, yet the status is kSipOk in that case too.
    mStatus = kSipOk;
}

void SipAddress::clearParameters() {
    // A wildcard needs no test of its own: its parameter list is always empty, so its caches are
    // not dropped. mStatus is left alone.
    if (!mParams.isEmpty()) {
        mParams.clearParamList();
        dropCaches();
    }
}

YORF_EXCEPTION_CODES SipAddress::refuse(const char* logText) {
    // The text is passed as an argument so that a '%' in it would not be read as a format.
    IMS_LOG(kError, "%s", logText);
    return mStatus = kSipBadArgument;
}

// Must not run on a wildcard, whose "*" lives only in these two strings.
void SipAddress::dropCaches() {
    mText.clear();
    mUri.clear();
}

const SipString& SipAddress::getURI() {
    // An empty string means "not built". That is unambiguous because a built URI holds at least
    // the ':'.
    if (mUri.isEmpty()) {
        mUri.reserve(getURIStringLength());
        mUri.append(mScheme);
        mUri.append(':');
        if (!mUser.isEmpty()) {
            mUri.append(mUser);
            mUri.append('@');
        }
        mUri.append(mHost);
        // Only a port that was given is written; parameters are left to toString.
        if (mPort.isSet()) {
            mUri.append(':');
            mPort.appendToString(mUri);
        }
    }
    mStatus = kSipOk;
    return mUri;
}

const SipString& SipAddress::toString() {
    if (mText.isEmpty()) {
        mText.reserve(getStringLength());
        const NameAddrFrame frame(mDisplayName, !mParams.isEmpty());
        frame.open(mText);
        mText.append(getURI());
        // Parameters go in before the frame closes, which is where parseAddrSpec reads them.
        mParams.appendToString(mText);
        frame.close(mText);
    }
    mStatus = kSipOk;
    return mText;
}

unsigned SipAddress::getURIStringLength() const {
    if (mWildcard) {
        return mUri.getLength();
    }
    return mScheme.getLength() + 1 + (mUser.isEmpty() ? 0 : mUser.getLength() + 1) + mHost.getLength() +
           (mPort.isSet() ? 1 + mPort.getStringLength() : 0);
}

unsigned SipAddress::getStringLength() const {
    // Builds the frame from the same two facts as toString, so the length matches what is written
    // there.
    return NameAddrFrame(mDisplayName, !mParams.isEmpty()).length() + getURIStringLength() + mParams.getStringLength();
}
