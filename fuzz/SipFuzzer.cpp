// SIP headers, addresses, tel URIs and the text helpers. The input is a line with a name, then a value.

#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/Fuzzing.h"
#include "imsframework/TextFields.h"
#include "sip_utility/src/UriSyntax.h"
#include "sip_utility/src/xrSipAddress.h"
#include "sip_utility/src/xrSipCommon.h"
#include "sip_utility/src/xrSipHeader.h"
#include "sip_utility/src/xrSipUtils.h"
#include "sip_utility/src/xrTelAddress.h"

namespace {

// The name doubles as the parameter's name, so the removal at the end aims at the parameter that
// was set just before.
void fuzzHeader(const SipString& name, const SipString& value) {
    SipHeader header(name, value);
    // An empty value is left out of the length check, as is a header whose status is not kSipOk;
    // both still go through the changes below.
    if (header.getStatus() == kSipOk && !value.isEmpty()) {
        require(header.toString()->getLength() == header.getStringLength(), "a header knows its printed length");
    }
    header.setParameter(name, value);
    header.setValue(value);
    header.removeParameter(name);
    // The text is dropped: this only makes the changed header print itself.
    header.toString();
}

template <typename Address>
void fuzzAddress(const SipString& name, const SipString& value) {
    Address address(value);
    if (address.getStatus() != kSipOk) {
        return;
    }
    // The checks on the untouched address come first, because the name set below is arbitrary
    // text. After that change only the length is compared, and the address need not parse again.
    require(address.toString().getLength() == address.getStringLength(), "an address knows its printed length");
    require(Address(address.toString()).getStatus() == kSipOk, "a printed address parses");
    address.setDisplayName(name);
    address.setParameter(name, name);
    require(address.toString().getLength() == address.getStringLength(), "a changed address knows its length");
    address.removeParameter(name);
}

void fuzzTelToSip(const SipString& value) {
    if (TelAddress tel(value); tel.getStatus() == kSipOk) {
        // The target starts as a valid address, which the conversion then fills from the tel URI.
        SipAddress sip("sip:example.com");
        tel.toSipAddress(sip);
        tel.getParameterNames();
    }
}

// Some of the helpers change their text, so each gets copies of its own.
template <typename Use>
void withCopies(std::string name, std::string value, Use use) {
    // Starts as null, so the free below does nothing for a helper that leaves it unset. A helper
    // that sets it must hand over memory from malloc.
    char* result = nullptr;
    use(name.data(), value.data(), &result);
    std::free(result);
}

void fuzzTextHelpers(const std::string& name, const std::string& value) {
    withCopies(name, value, [](char*, char* text, char** out) { xrQuoteUserInfoInSipUri(text, out); });
    withCopies(name, value, [](char* tag, char* text, char** out) { xrQuoteFeatureTagValue(text, tag, out); });
    withCopies(name, value, [](char*, char* text, char** out) { *out = SipFormatIMEInumber(text); });
    withCopies(name, value, [](char*, char* text, char**) { xrSortCommaSepStrings(&text); });
    withCopies(name, value, [](char*, char* text, char**) { xrHoxStrURIDequote(RemoveSpaces(text)); });
    withCopies(name, value, [](char* first, char* second, char**) {
        char* both[] = {first, second, nullptr};
        // These calls share one pair of copies, so a call that writes to its text changes what the
        // later ones read.
        ValidateAndGetMaxQValue(both, 2);
        xrSipCheckIfHeaderValuePresent(both, second, 1);
        CompareSIPURI(first, second);
        GetHostType(first);
        xrAtoi32(first);
        delete ParseViaHeaderToAdress(second);
        delete ParseViaHeaderToHeader(second);
        unsigned short count = 0;
        std::free(strToH8(first, &count));
        char* rest = nullptr;
        NSIP_strtok(second, first, &rest);
    });
    // The length of the name serves as the size of the output buffer, so the input picks it
    // independently of the text: the name "abcd" gives four bytes however long the value is, and
    // an empty name gives none.
    withCopies(name, value, [size = name.size()](char*, char* text, char**) {
        const auto quoted = std::make_unique<char[]>(size);
        xrHoxStrURIQuote(quoted.get(), reinterpret_cast<unsigned char*>(text), size);
    });
}

// What passes for a client's contact parses on its own as an address of its kind.
void fuzzBareUri(std::string_view text) {
    if (!sip_utility::isBareUri(text)) {
        return;
    }
    const SipString uri(text);
    const bool parses =
        text.starts_with(kTelScheme) ? TelAddress(uri).getStatus() == kSipOk : SipAddress(uri).getStatus() == kSipOk;
    if (!parses) {
        std::abort();
    }
}

}  // namespace

// The diagnostics channel alone, whose lines go nowhere.
const char kLoggingMode[] = "2";

void fuzz(std::string_view input) {
    // Must come first, since it takes the name's line off the input and leaves the value:
    // "To\nsip:a@b" becomes "To" and "sip:a@b". Further line breaks stay in the value.
    const std::string name(takeField(input, '\n'));
    const SipString sipName(name);
    const SipString sipValue(input);
    fuzzHeader(sipName, sipValue);
    fuzzAddress<SipAddress>(sipName, sipValue);
    fuzzAddress<TelAddress>(sipName, sipValue);
    fuzzTelToSip(sipValue);
    fuzzTextHelpers(name, std::string(input));
    fuzzBareUri(input);
}
