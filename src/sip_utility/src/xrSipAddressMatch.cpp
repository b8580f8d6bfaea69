/*
 * Measures how many characters of a stream, counted from an offset, belong to one part of an
 * address. The character-set rules judge single characters; the other rules join them and add up
 * the lengths, without consuming input. A result of 0 means no match.
 */
#include "sip_utility/src/xrSipAddressMatch.h"

#include "sip_utility/src/Ascii.h"
#include "sip_utility/src/Parsing.h"

using sip_utility::isOneOf;
using sip_utility::toByte;

unsigned SipAddressMatchScheme::doMatch(const SipStrStream& s, unsigned off) {
    return XrSipIsAlpha(s.peek(off)) ? 1 + SipAddressMatchSchemeTrailing().match(s, off + 1) : 0;
}

bool SipAddressMatchSchemeTrailing::matchChar(char c) {
    return XrSipIsAlnum(toByte(c)) || isOneOf(toByte(c), "+-.");
}

bool SipAddressMatchUser::matchChar(char c) {
    // Since ";" and "?" count as user characters, "host;lr" matches in full; it takes the "@"
    // behind the match to tell a user from a host.
    return XrSipIsUnreserved(toByte(c)) || isOneOf(toByte(c), "&=+$,;?/");
}

bool SipAddressMatchPassword::matchChar(char c) {
    return XrSipIsUnreserved(toByte(c)) || isOneOf(toByte(c), "&=+$,");
}

unsigned SipAddressMatchUserInfo::doMatch(const SipStrStream& s, unsigned off) {
    const unsigned user = SipAddressMatchUser().match(s, off);
    // "alice:" gives 6, because an empty password still counts its colon.
    if (user == 0 || s.peek(off + user) != ':') {
        return user;
    }
    return user + 1 + SipAddressMatchPassword().match(s, off + user + 1);
}

unsigned SipAddressMatchDisplayName::doMatch(const SipStrStream& s, unsigned off) {
    const unsigned n = sip_utility::matchWords(s, off, SipMatchToken());
    return n != 0 ? n : SipMatchQuotedString().match(s, off);
}

bool SipAddressMatchHNameValue::matchChar(char c) {
    return XrSipIsUnreserved(toByte(c)) || isOneOf(toByte(c), "[]/?:+$");
}

unsigned SipAddressMatchHeaders::doMatch(const SipStrStream& s, unsigned off) {
    SipAddressMatchHNameValue text;
    unsigned n = 0;
    // "?a=b&c=" gives 2 + 2 + 2 + 1 = 7. An empty name fails, an empty value does not.
    for (int separator = '?'; s.peek(off + n) == separator; separator = '&') {
        n += 1 + text.match(s, off + n + 1);
        if (text.lastLen == 0 || s.peek(off + n) != '=') {
            return 0;
        }
        n += 1 + text.match(s, off + n + 1);
    }
    return n;
}
