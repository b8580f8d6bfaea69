#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "imsframework/Malloced.h"
#include "sip_utility/src/xrSipCommon.h"
#include "support/LogCapture.h"

namespace {

// `outcome` is the new text or, after a '!', what the log gives as the reason that there is none.
struct Rewrite {
    std::string text;
    std::string outcome;
};

template <typename Function>
void expectRewrites(Function rewrite, std::vector<Rewrite> cases) {
    for (auto& [text, outcome] : cases) {
        LogCapture log;
        char* out = nullptr;
        const bool done = rewrite(text.data(), &out);
        const Malloced<char> owner(out);
        const bool refused = outcome.starts_with('!');
        EXPECT_EQ(done, !refused) << text;
        EXPECT_STREQ(out, refused ? nullptr : outcome.c_str()) << text;
        if (refused) {
            EXPECT_EQ(log.contains(outcome.substr(1)), outcome != "!") << text;
        }
    }
    char* out = nullptr;
    EXPECT_FALSE(rewrite(nullptr, &out));
    EXPECT_FALSE(rewrite(cases.front().text.data(), nullptr));
}

TEST(SipCommon, EncodesTheUserInformationOfAnAddress) {
    expectRewrites(xrQuoteUserInfo, {
                                        {"sip:+1 234@h", "sip:+1%20234@h"},
                                        {"sip:a:b@h:5060", "sip:a%3Ab@h:5060"},
                                        {"sip:x@y@h", "sip:x%40y@h"},
                                        {"<sip:%61b%2f%@h>", "<sip:ab/%25@h>"},
                                        {"sip:a%00b@h", "sip:a%00b@h"},
                                        {"\"sip:x y\" <sip:a b@h>", "\"sip:x y\" <sip:a%20b@h>"},
                                        {"sip:h", "!"},
                                        {"tel:1@h", "!scheme is not present"},
                                        {"\"sip:x\" <tel:1@h>", "!scheme is not present"},
                                        {"\"x <sip:a@h>", "!Uri is malformed"},
                                        {"sip:@h", "!user-info is not present"},
                                        {"a@b <sip:h>", "!user-info is not present"},
                                        {"sip:a:@h", "!user-info part is not proper"},
                                    });
}

TEST(SipCommon, EncodesEachAddressOfAList) {
    expectRewrites(xrQuoteUserInfoInSipUri, {
                                                {"sip:a b@h, sip:c#@d", "sip:a%20b@h, sip:c%23@d"},
                                                {"\"x,y\" <sip:a b@h>", "\"x,y\" <sip:a%20b@h>"},
                                                {",tel:1,,sip:h,", ",tel:1,,sip:h,"},
                                                {"\"x,y\" <sip:h>", "!"},
                                                {"tel:1,tel:2", "!InSipUri | scheme is not present"},
                                            });
}

TEST(SipCommon, EncodesTheColonsOfOneFeatureTagValue) {
    expectRewrites([](char* text, char** out) { return xrQuoteFeatureTagValue(text, "+ref", out); },
                   {
                       {R"(a="x:y";+ref="urn:a:";b="x:y")", R"(a="x:y";+ref="urn%3Aa%3A";b="x:y")"},
                       {R"(+ref="")", R"(+ref="")"},
                       {R"(a="x:y")", "!reference +ref not found"},
                       {R"(+ref")", "!reference +ref not found"},
                       {R"(+ref="urn:a)", "!reference +ref not found"},
                   });
}

TEST(SipCommon, DecodesOnlyWholeEscapes) {
    Rewrite cases[] = {{"a%20b%2", "a b%2"}, {"%e9%C9", "\xe9\xc9"}, {"%zz", "%zz"},  {"100%", "100%"},
                       {"%%41", "%%41"},     {"%4%41%41", "%4%41A"}, {"%2541", "%41"}};
    for (auto& [text, decoded] : cases) {
        xrHoxStrURIDequote(text.data());
        EXPECT_EQ(text.c_str(), decoded);
    }
}

TEST(SipCommon, EncodingStopsBeforeAByteThatDoesNotFit) {
    unsigned char source[] = "a \xe9~";
    const char* const bySize[] = {"", "a", "a", "a", "a%20", "a%20", "a%20", "a%20%E9", "a%20%E9~", "a%20%E9~"};
    for (unsigned size = 1; size <= std::size(bySize); ++size) {
        std::vector<char> buffer(size, '#');
        EXPECT_EQ(xrHoxStrURIQuote(buffer.data(), source, size), std::strlen(bySize[size - 1]));
        EXPECT_STREQ(buffer.data(), bySize[size - 1]);
    }
    char untouched = '#';
    EXPECT_EQ(xrHoxStrURIQuote(&untouched, source, 0), 0u);
    EXPECT_EQ(xrHoxStrURIQuote(&untouched, nullptr, 1), 0u);
    EXPECT_EQ(xrHoxStrURIQuote(nullptr, source, 1), 0u);
    EXPECT_EQ(untouched, '#');
}

TEST(SipCommon, ConvertsHexadecimalText) {
    struct {
        std::string text;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"", {}},
        {"0aFF", {0x0A, 0xFF}},
        {"ABC", {0xAB, 0xC0}},
        {"zz-1", {0x33, 0x01}},
        {std::string(32766, '1'), std::vector<unsigned char>(16383, 0x11)},
    };
    unsigned short count = 1;
    for (auto& [text, expected] : cases) {
        const Malloced<unsigned char> bytes(strToH8(text.data(), &count));
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(std::vector(bytes.get(), bytes.get() + count), expected);
    }
    EXPECT_EQ(strToH8(std::string(32767, '1').data(), &count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST(SipCommon, ConvertsIpLiterals) {
    EXPECT_EQ(xrHoxInetPton("10.1.2.3"), (xrIpAddress{kIpTypeV4, {10, 1, 2, 3}}));
    EXPECT_EQ(xrHoxInetPton("102::3"), (xrIpAddress{kIpTypeV6, {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}}));
    EXPECT_EQ(xrHoxInetPton("host"), xrIpAddress{});
    EXPECT_EQ(xrHoxInetPton(nullptr), xrIpAddress{});
}

TEST(SipCommon, SortsUpTo255Pieces) {
    const std::string tooMany = "b" + std::string(255, ';') + "a";
    Rewrite cases[] = {{"b;\xe9;c;a", "a;b;c;\xe9"},     {";b;;a;", "a;b"}, {"b,a", "b,a"}, {";", ""},
                       {"b" + tooMany.substr(2), "a;b"}, {tooMany, tooMany}};
    for (auto& [text, sorted] : cases) {
        char* pointer = text.data();
        EXPECT_EQ(xrSortCommaSepStrings(&pointer), sorted != tooMany);
        EXPECT_EQ(pointer, sorted);
    }
    char* none = nullptr;
    EXPECT_FALSE(xrSortCommaSepStrings(&none));
    EXPECT_FALSE(xrSortCommaSepStrings(nullptr));
}

TEST(SipCommon, GroupsTheFirstFifteenDigitsOfAnImei) {
    const auto formatted = [](std::string imei) { return Malloced<char>(SipFormatIMEInumber(imei.data())); };
    EXPECT_STREQ(formatted("123456789012345").get(), "12345678-901234-5");
    EXPECT_STREQ(formatted("1234567890123456").get(), "12345678-901234-5");
    EXPECT_EQ(formatted("12345678901234"), nullptr);
    EXPECT_EQ(formatted(std::string(65536, '1')), nullptr);
    EXPECT_EQ(SipFormatIMEInumber(nullptr), nullptr);
}

// The sanitizers judge the release: a text left behind leaks, and `borrowed` points into the stack.
TEST(SipCommon, RecordsStartWithTheirDefaultsAndReleaseOnlyWhatTheyOwn) {
    xrSipConnParams params;
    EXPECT_EQ(params.mode, 3u);

    xrCredentialsStruct credentials;
    const auto fill = [](auto& texts) {
        for (char*& text : texts) {
            EXPECT_EQ(text, nullptr);
            text = strdup("text");
        }
    };
    fill(credentials.leadingTexts);
    fill(credentials.trailingTexts);
    credentials.borrowed = &params;
}

}  // namespace
