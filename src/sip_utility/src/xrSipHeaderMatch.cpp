#include "sip_utility/src/xrSipHeaderMatch.h"

#include "imsframework/ImsLog.h"
#include "sip_utility/src/Ascii.h"
#include "sip_utility/src/Parsing.h"
#include "sip_utility/src/xrSipAddress.h"
#include "sip_utility/src/xrTelAddress.h"

namespace {

// The bytes of a word that need no second look.
constexpr sip_utility::ByteSet kPlainWordChars = sip_utility::ByteSet::range('!', '~').without({";\"<>"});

// The length of the SIP or tel address at `off`, or 0. The text is read in place, since a copy for each address would
// make a long list of them quadratic.
template <typename Address>
unsigned matchAddress(const SipStrStream& s, unsigned off) {
    SipStrStream lookAhead(SipStrStream::Borrowed{s.rest(off)});
    return Address(lookAhead).getStatus() == kSipOk ? lookAhead.position() : 0;
}

// "<" absoluteURI ">". A SIP URI that `SipAddress` has refused gets no second chance here.
unsigned matchOtherURI(const SipStrStream& s, unsigned off) {
    const unsigned uri = off + 1;
    if (s.lookingAt("sip:", uri) || s.lookingAt("sips:", uri)) {
        return 0;
    }
    const unsigned n = SipHeaderMatchAbsoluteURI().match(s, uri);
    return n != 0 && s.peek(uri + n) == '>' ? 1 + n + 1 : 0;
}

struct WordElement {
    unsigned length;
    bool endsWord;
};

WordElement matchBracketedURI(const SipStrStream& s, unsigned off) {
    if (const unsigned n = matchAddress<SipAddress>(s, off)) {
        return {.length = n, .endsWord = false};
    }
    if (s.lookingAt(kTelScheme, off + 1)) {
        if (const unsigned n = matchAddress<TelAddress>(s, off)) {
            return {.length = n, .endsWord = true};
        }
        IMS_LOG(kError, "SipHeaderMatchIHeaderChars::doMatch | Tel Match Failed , Match with Abs URI");
    }
    const unsigned n = matchOtherURI(s, off);
    return {.length = n, .endsWord = n == 0};
}

}  // namespace

unsigned SipHeaderMatchValue::doMatch(const SipStrStream& s, unsigned off) {
    switch (mHeaderType) {
        case SipHeaderType::kAuth:
            return SipMatchToken().match(s, off);
        case SipHeaderType::kOther:
            return SipNonAuthHeaderMatchValue().match(s, off);
        default:
            return 0;
    }
}

bool SipNonAuthHeaderMatchValue::isPlainWord(std::string_view text) {
    return !text.empty() && kPlainWordChars.runAt(text) == text.size();
}

unsigned SipNonAuthHeaderMatchValue::doMatch(const SipStrStream& s, unsigned off) {
    return sip_utility::matchWords(s, off, SipHeaderMatchIHeaderChars());
}

unsigned SipHeaderMatchIHeaderChars::doMatch(const SipStrStream& s, unsigned off) {
    for (unsigned n = 0;;) {
        n += kPlainWordChars.runAt(s.rest(off + n));
        switch (const int c = s.peek(off + n)) {
            case SipStrStream::kEnd:
            case ' ':
            case '\t':
            case '\r':
            case '\n':
            case ';':
                return n;
            case '"': {
                const unsigned quoted = SipMatchQuotedString().match(s, off + n);
                if (quoted == 0) {
                    return n;
                }
                n += quoted;
                break;
            }
            case '<': {
                const WordElement uri = matchBracketedURI(s, off + n);
                n += uri.length;
                if (uri.endsWord) {
                    return n;
                }
                break;
            }
            default:
                // ">", a control byte or one beyond ASCII: the run above took every other.
                IMS_LOG(kFlow, "SipHeaderMatchIHeaderChars::doMatch - bad character 0x%02x", c);
                return 0;
        }
    }
}

unsigned SipHeaderMatchAbsoluteURI::doMatch(const SipStrStream& s, unsigned off) {
    const unsigned scheme = SipAddressMatchScheme().match(s, off);
    if (scheme == 0 || s.peek(off + scheme) != ':' || s.peek(off + scheme + 1) == '/') {
        return 0;
    }
    const unsigned opaque = SipMatchUric().match(s, off + scheme + 1);
    return opaque != 0 ? scheme + 1 + opaque : 0;
}
