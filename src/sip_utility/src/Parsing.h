// Steps that the parsers and setters of the SIP library share.
#pragma once

#include <string_view>

#include "sip_utility/src/xrSipMatch.h"

namespace sip_utility {

// Moves what `rule` matches at the read position into `out`. False, with nothing changed, when it matches nothing.
inline bool takeMatch(SipStrStream& s, SipMatch&& rule, SipString& out) {
    if (rule.match(s, 0) == 0) {
        return false;
    }
    s.get(rule.lastLen, out);
    return true;
}

inline void skipLWS(SipStrStream& s) {
    s.discard(SipMatchLWS().match(s, 0));
}

// word *(LWS word), without the white space after the last word.
inline unsigned matchWords(const SipStrStream& s, unsigned off, SipMatch&& word) {
    SipMatchLWS gap;
    unsigned n = word.match(s, off);
    while (n != 0 && gap.match(s, off + n) != 0 && word.match(s, off + n + gap.lastLen) != 0) {
        n += gap.lastLen + word.lastLen;
    }
    return n;
}

// The outcome of holding a setter's argument against one rule, with the white space around it ignored.
struct WholeMatch {
    std::string_view text;  // what the rule matched, inside the argument
    bool hasTrailingText;

    bool isValid() const { return !text.empty() && !hasTrailingText; }
};

// `measure` takes the stream and returns the length that its rule matches.
template <typename Measure>
WholeMatch measureWhole(const SipString& argument, Measure measure) {
    SipLWSStrStream s(SipStrStream::Borrowed{argument.view()});
    const std::string_view text = s.take(measure(s));
    return {text, !s.done()};
}

inline WholeMatch matchWhole(const SipString& argument, SipMatch&& rule) {
    return measureWhole(argument, [&rule](const SipStrStream& s) { return rule.match(s, 0); });
}

}  // namespace sip_utility
