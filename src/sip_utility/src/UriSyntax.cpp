#include "sip_utility/src/UriSyntax.h"

#include "sip_utility/src/xrSipAddress.h"
#include "sip_utility/src/xrTelAddress.h"

namespace sip_utility {

bool isBareUri(std::string_view text) {
    // A plain stream, which takes no white space before or after the URI.
    SipStrStream stream(SipStrStream::Borrowed{text});
    if (stream.lookingAt(kTelScheme)) {
        const TelAddress tel(stream);
        return tel.getStatus() == kSipOk && !tel.hasAngleBrackets() && stream.done();
    }
    SipString scheme;
    SipString user;
    SipString host;
    SipPort port;
    SipAddrParamList params;
    return SipAddress::parseAddrSpec(stream, &scheme, &user, &host, &port, &params) == kSipOk && stream.done();
}

}  // namespace sip_utility
