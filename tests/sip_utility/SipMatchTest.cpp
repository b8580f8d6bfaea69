#include <gtest/gtest.h>

#include <string>

#include "sip_utility/src/xrSipAddressMatch.h"
#include "sip_utility/src/xrSipHeaderMatch.h"
#include "sip_utility/src/xrSipMatch.h"
#include "sip_utility/src/xrTelAddressMatch.h"
#include "support/LogCapture.h"

namespace {

struct Row {
    const char* matched;
    const char* rest;
    const char* logLine = nullptr;
};

// Runs each row behind a read position and an offset, so that a rule which forgets either fails.
void expectMatches(SipMatch&& rule, std::initializer_list<Row> rows) {
    for (const Row& row : rows) {
        const std::string text = std::string(row.matched) + row.rest;
        SipStrStream s(SipString("<>>" + text));
        s.discard(1);
        LogCapture log;
        EXPECT_EQ(text.substr(0, rule.match(s, 2)), row.matched) << text;
        EXPECT_EQ(rule.lastLen, std::string(row.matched).size()) << text;
        EXPECT_TRUE(row.logLine == nullptr || log.contains(row.logLine)) << text;
    }
}

// The bytes that `rule` accepts, in ascending order; "alnum" stands for all letters and digits.
std::string acceptedBytes(SipMatch&& rule) {
    std::string alnum;
    std::string others;
    for (int c = 0; c < 256; ++c) {
        const char byte = static_cast<char>(c);
        if (rule.match(SipStrStream(SipString(&byte, 1)), 0) != 0) {
            (XrSipIsAlnum(c) ? alnum : others) += byte;
        }
    }
    return (alnum.size() == 62 ? "alnum" : alnum) + " " + others;
}

TEST(SipMatch, CharacterSetsHoldExactlyTheirBytes) {
    EXPECT_EQ(acceptedBytes(SipMatchDigit()), "0123456789 ");
    EXPECT_EQ(acceptedBytes(SipMatchHexDigit()), "0123456789ABCDEFabcdef ");
    EXPECT_EQ(acceptedBytes(SipMatchToken()), "alnum !%'*+-._`~");
    EXPECT_EQ(acceptedBytes(SipMatchUric()), "alnum !$&'()*+,-./:;=?@_~");
    EXPECT_EQ(acceptedBytes(SipMatchOtherParam()), "alnum !$&'()*+-./:[]_~");
    EXPECT_EQ(acceptedBytes(SipAddressMatchParamChar()), "alnum !$&'()*+-./:[]_~");
    EXPECT_EQ(acceptedBytes(SipAddressMatchSchemeTrailing()), "alnum +-.");
    EXPECT_EQ(acceptedBytes(SipAddressMatchUser()), "alnum !$&'()*+,-./;=?_~");
    EXPECT_EQ(acceptedBytes(SipAddressMatchPassword()), "alnum !$&'()*+,-.=_~");
    EXPECT_EQ(acceptedBytes(SipAddressMatchHNameValue()), "alnum !$'()*+-./:?[]_~");
    EXPECT_EQ(acceptedBytes(TelAddressMatchPhoneDigit()), "0123456789 ()-.");
    EXPECT_EQ(acceptedBytes(TelAddressMatchPhoneDigitHex()), "0123456789ABCDEFabcdef #()*-.");
    EXPECT_EQ(acceptedBytes(TelAddressMatchParamName()), "alnum -");
    EXPECT_EQ(acceptedBytes(SipHeaderMatchIHeaderChars()), "alnum !#$%&'()*+,-./:=?@[\\]^_`{|}~");
    EXPECT_FALSE(XrSipIsToken('-' + 256));
    EXPECT_FALSE(XrSipIsUnreserved('-' - 256));
}

TEST(SipMatch, EscapesNeedBothHexDigits) {
    expectMatches(SipMatchUric(), {{"a%2Fb", "%2"}, {"a", "%"}, {"%aA", "%g0"}, {"", "%0g"}});
}

TEST(SipMatch, HostNamesEndInALabelThatBeginsWithALetter) {
    expectMatches(SipMatchHostname(), {{"a-1.b2", ":5"},
                                       {"1.cd.", ""},
                                       {"ab.", "-c"},
                                       {"", "192.168.0.1"},
                                       {"", "host.1abc"},
                                       {"", "a.1."},
                                       {"", "-a.cd"},
                                       {"", "a-.cd"}});
}

TEST(SipMatch, Ipv4OctetsAreInRangeAndUnpadded) {
    expectMatches(SipMatchIIPV4Address(), {{"0.10.199.255", ""},
                                           {"249.2.3.4", ".5"},
                                           {"", "1.2.3"},
                                           {"", "01.2.3.4"},
                                           {"", "1.2.3.1000"},
                                           {"", "1.260.3.4"},
                                           {"", "1.2.3.256", "MatchIPV4Address pos 8 did not match dec-octet"}});
}

TEST(SipMatch, Ipv6AddressesHaveEightGroupsOrOneElision) {
    expectMatches(SipMatchIIPV6Address(), {{"1:2:3:4:5:6:7:8", ":9"},
                                           {"::1", ""},
                                           {"1::", ""},
                                           {"::", ""},
                                           {"::ffff:1.2.3.4", ":5"},
                                           {"1:2:3:4:5:6:1.2.3.4", ""},
                                           {"1::2", ":"},
                                           {"1::2", "::3"},
                                           {"1::", ":2"},
                                           {"1:2:3:4:5:6:7::", "8"},
                                           {"1:2:3:4:5:6:7:1", ".2.3.4"},
                                           {"", "1:2:3"},
                                           {"", "1:2:1.2.3.4"},
                                           {"", ":1::"},
                                           {"", "12345::"}});
}

TEST(SipMatch, HostsSayWhyTheyAreRefused) {
    expectMatches(SipMatchHost(), {{"[::1]", ":5"},
                                   {"10.0.0.1", ":5060"},
                                   {"1a.b", ""},
                                   {"", "[zz]"},
                                   {"", "[::1", "SipMatchHost ']' missing"},
                                   {"", "_x", "invalid character 0x5f"},
                                   {"", "", "invalid character 0xff"}});
}

TEST(SipMatch, WhiteSpaceFoldsOverAtMostOneLineEnd) {
    expectMatches(SipMatchLWS(), {{"  \t", "x"},
                                  {" \r\n\t", ""},
                                  {"\r\n ", "x"},
                                  {" ", "\n "},
                                  {"", " \r\n"},
                                  {"", " \r"},
                                  {"", " \r x"},
                                  {"", " \r\n \r\n "}});
    expectMatches(SipMatchLWSChar(';'), {{" ; ", "x"}, {";", "x"}, {"", " ,"}});
}

TEST(SipMatch, Utf8NeedsAllItsContinuationBytes) {
    expectMatches(SipMatchUTF8NonASCII(), {{"\xC3\xA9", "\xA9"},
                                           {"\xE2\x82\xAC", ""},
                                           {"\xFD\x80\x80\x80\x80\xBF", ""},
                                           {"", "\xE2\x82"},
                                           {"", "\xC3\xC3"},
                                           {"", "\x80\x80"},
                                           {"", "\xFE\x80\x80\x80\x80\x80\x80"},
                                           {"", "a"}});
}

TEST(SipMatch, QuotedStringsSayWhyTheyAreRefused) {
    expectMatches(SipMatchQuotedString(), {{R"("a\"b")", "\""},
                                           {"\"caf\xC3\xA9 \r\n x\"", ""},
                                           {"\"\"", ""},
                                           {"", " \"a\""},
                                           {"", "\"a", "end of string without end quote"},
                                           {"", "\"a\\", "end of string without end quote"},
                                           {"", "\"a\r\nb\"", "invalid LWS"},
                                           {"", "\"\\\n\"", "cannot escape CR or LF"},
                                           {"", "\"\xC3\"", "invalid UTF8 non-ascii"},
                                           {"", "\"\x7F\"", "bad character 0x7f"},
                                           {"", "\"\x01\"", "bad character 0x01"}});
}

TEST(SipMatch, LiteralsMatchByteForByte) {
    expectMatches(SipMatchSpecificString("Content-ID"), {{"Content-ID", ":"}, {"", "content-id"}, {"", "Content"}});
}

TEST(SipMatch, AddressPartsStopAtTheirDelimiters) {
    expectMatches(SipAddressMatchScheme(), {{"a+1", ":"}, {"", "1a"}});
    expectMatches(SipAddressMatchUserInfo(), {{"a;b:c", ";d@"}, {"a:", "@h"}, {"", ":c@h"}});
    expectMatches(SipAddressMatchDisplayName(), {{"A  B", " <"}, {"\"A <\"", " B"}, {"", "<"}});
    expectMatches(SipAddressMatchHeaders(),
                  {{"?a=1&b=", ">"}, {"", "?a"}, {"", "?=1"}, {"", "?a=1&"}, {"", "?a=1&b"}, {"", "&a=1"}});
}

TEST(SipMatch, HeaderWordsHoldQuotedStringsAndBracketedUris) {
    expectMatches(SipHeaderMatchIHeaderChars(), {{"a,\"b; c\"d", ";x"},
                                                 {"a", "\"open"},
                                                 {"<sip:h;lr>,<urn:x:y>z", " w"},
                                                 {"a", "<abc>"},
                                                 {"", "<sip:a_b>"},
                                                 {"", "<sips:a_b>"},
                                                 {"", "<http://h>"},
                                                 {"", "<urn:x:y"},
                                                 {"<tel:+1;b=2;a>", ",x"},
                                                 {"<tel:+x>z", "", "Tel Match Failed , Match with Abs URI"},
                                                 {"", "a>b", "bad character 0x3e"},
                                                 {"", "a\xE9", "bad character 0xe9"}});
    expectMatches(SipNonAuthHeaderMatchValue(), {{"a b \r\n c", " ;x"}, {"a", " b>"}, {"", " a"}});
    expectMatches(SipHeaderMatchValue(SipHeaderType::kUnset), {{"", "a"}});
}

}  // namespace
