/*
 * Holds one SIP header as a name, a value and a parameter list, and turns it back into text. The
 * name decides whether the header is of the authentication kind, and that kind selects the grammar
 * for the value, so the name has to be set first. Changes go through the setters, which record a
 * status and clear the cached texts that they affect. The getters rebuild those texts on demand.
 */
#include "sip_utility/src/xrSipHeader.h"

#include "imsframework/ImsLog.h"
#include "sip_utility/src/Ascii.h"
#include "sip_utility/src/Parsing.h"
#include "sip_utility/src/xrSipHeaderMatch.h"

namespace {

constexpr std::string_view kNameSeparator = ": ";
constexpr std::string_view kAuthHeaders[] = {"WWW-Authenticate", "Proxy-Authenticate", "Proxy-Authorization",
                                             "Authorization"};

// Header names are case-insensitive in SIP, so "authorization" counts as an authentication header
// too.
SipHeaderType typeOf(std::string_view name) {
    for (const std::string_view authHeader : kAuthHeaders) {
        if (sip_utility::caselessEqual(name, authHeader)) {
            return SipHeaderType::kAuth;
        }
    }
    return SipHeaderType::kOther;
}

}  // namespace

SipHeader::SipHeader(const SipString& headerName, const SipString& headerValue) {
    // A refused name leaves its status and the value is not looked at. An empty value is no error:
    // the header then has just a name.
    if (setName(headerName) == kSipOk && !headerValue.isEmpty()) {
        status = parseValue(headerValue);
    }
}

SipHeader::~SipHeader() = default;

YORF_EXCEPTION_CODES SipHeader::parseValue(const SipString& headerValue) {
    // The grammar would take such a value whole, and find no parameters after it.
    if (params.headerType == SipHeaderType::kOther && SipNonAuthHeaderMatchValue::isPlainWord(headerValue.view())) {
        value.assign(headerValue.view());
        return kSipOk;
    }
    SipLWSStrStream s(SipStrStream::Borrowed{headerValue.view()});
    if (!sip_utility::takeMatch(s, SipHeaderMatchValue(params.headerType), value)) {
        IMS_LOG(kError, "SipHeader::SipHeader | value parsing failed");
        return kSipBadArgument;
    }
    // In an authentication header, white space at the end would pass for the separator before a parameter.
    if (s.done()) {
        return kSipOk;
    }
    // Parameters are read from where the value ended, and anything left after them is refused. The
    // value stays stored even then, so the status has to be checked.
    const auto code = params.parseParamList(s);
    if (code == kSipOk && !s.done()) {
        IMS_LOG(kError, "SipHeader::SipHeader | trailing characters in value");
        return kSipBadArgument;
    }
    return code;
}

SipHeaderType SipHeader::lookUpHeaderType(const SipString& headerName) const {
    return typeOf(headerName.view());
}

YORF_EXCEPTION_CODES SipHeader::setName(const SipString& newName) {
    if (newName.isEmpty()) {
        IMS_LOG(kError, "SipHeader::setName | name was NULL or empty");
        return status = kSipBadArgument;
    }
    // A name that is one token, as names are, needs no look for white space around it.
    const auto token = SipMatchToken::isToken(newName.view()) ? sip_utility::WholeMatch{newName.view(), false}
                                                              : sip_utility::matchWhole(newName, SipMatchToken());
    if (!token.isValid()) {
        IMS_LOG(kError, "SipHeader::setName | parsing failed");
        return status = kSipBadArgument;
    }
    const SipHeaderType type = typeOf(token.text);
    // The first accepted name fixes the kind, because the value and parameters belong to its
    // grammar. "Via" can become "From" but not "Authorization".
    if (params.headerType != SipHeaderType::kUnset && params.headerType != type) {
        IMS_LOG(kError, "SipHeader::setName | cannot switch between auth and non-auth");
        return status = kSipBadArgument;
    }
    params.headerType = type;
    name.assign(token.text);
    // The cached value does not contain the name, so it stays usable.
    textCache.clear();
    return status = kSipOk;
}

// Replaces the value alone and keeps the parameters. The new text must match as a whole, except
// that an empty one is accepted.
YORF_EXCEPTION_CODES SipHeader::setValue(const SipString& newValue) {
    const auto match = sip_utility::matchWhole(newValue, SipHeaderMatchValue(params.headerType));
    if (!newValue.isEmpty() && !match.isValid()) {
        IMS_LOG(kError, "SipHeader::setValue | parsing failed");
        return status = kSipBadArgument;
    }
    value.assign(match.text);
    dropCaches();
    return status = kSipOk;
}

YORF_EXCEPTION_CODES SipHeader::setParameter(const SipString& paramName, const SipString& paramValue) {
    status = params.setParameter(paramName, paramValue);
    // Clearing after a refused change as well costs no more than a rebuild.
    dropCaches();
    return status;
}

YORF_EXCEPTION_CODES SipHeader::removeParameter(const SipString& paramName) {
    status = params.removeParameter(paramName);
    dropCaches();
    return status;
}

void SipHeader::dropCaches() {
    valueCache.clear();
    textCache.clear();
}

// The result points to a member, so a later change alters the text behind it. The call also resets
// the status to `kSipOk`: the outcome of a setter must be read before it.
const SipString* SipHeader::getHeaderValue() {
    // Empty also stands for "not built", so a header without value and parameters goes through
    // this at each call.
    if (valueCache.isEmpty()) {
        valueCache.reserve(getHeaderValueLength());
        valueCache.append(value);
        params.appendToString(valueCache);
    }
    status = kSipOk;
    return &valueCache;
}

unsigned SipHeader::getHeaderValueLength() const {
    return value.getLength() + params.getStringLength();
}

const SipString* SipHeader::toString() {
    const SipString& headerValue = *getHeaderValue();
    // With neither value nor parameters the result is an empty text, not the name with a bare
    // separator, while the status remains `kSipOk`.
    if (headerValue.isEmpty()) {
        IMS_LOG(kError, "SipHeader::toString - getHeaderValue failed");
    } else if (textCache.isEmpty()) {
        textCache.reserve(getStringLength());
        textCache.append(name);
        textCache.append(kNameSeparator.data(), kNameSeparator.size());
        textCache.append(headerValue);
    }
    return &textCache;
}

// Adds up the parts without building a cache, so `toString` can reserve its space beforehand.
unsigned SipHeader::getStringLength() const {
    return name.getLength() + static_cast<unsigned>(kNameSeparator.size()) + getHeaderValueLength();
}
