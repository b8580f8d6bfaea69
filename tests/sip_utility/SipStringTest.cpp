#include <gtest/gtest.h>

#include "sip_utility/src/xrSipString.h"

namespace {

TEST(SipString, GrowsExactlyAndStaysTerminated) {
    SipString s;
    EXPECT_STREQ(s.getText(), "");
    s.append("ab");
    s.append('c');
    EXPECT_STREQ(s.getText(), "abc");
    EXPECT_EQ(s.getCapacity(), 3u);

    s.reserve(10);
    s.reserve(5);
    EXPECT_STREQ(s.getText(), "abc");
    s = "x";
    EXPECT_STREQ(s.getText(), "x");
    s.clear();
    EXPECT_EQ(s.getCapacity(), 10u);

    s.append("a\0b", 3);
    EXPECT_EQ(SipString(s).view(), std::string_view("a\0b", 3));
}

TEST(SipString, RefusedAppendChangesNothing) {
    SipString s("a");
    EXPECT_EQ(s.append(nullptr, 0), kSipOk);
    EXPECT_EQ(s.append(static_cast<const char*>(nullptr)), kSipOk);
    EXPECT_EQ(s.append(nullptr, 3), kSipBadArgument);
    EXPECT_EQ(s.append("b", UINT32_MAX - 1), kSipBadArgument);
    EXPECT_EQ(s.view(), "a");
}

TEST(SipString, TakesItsOwnBytesAsSource) {
    SipString s("abc");
    s.append(s);
    s.append(s.getText() + 1, 2);
    EXPECT_EQ(s.view(), "abcabcbc");
    EXPECT_EQ(s.copy(s, 4, 0), kSipOk);
    EXPECT_EQ(s.view(), "abca");
    EXPECT_EQ(s.copy(s, 9, 1), kSipOk);
    EXPECT_STREQ(s.getText(), "bca");
}

TEST(SipString, CopiesOnlyWhatItHolds) {
    const SipString s("abc");
    char buffer[] = "....";
    EXPECT_EQ(s.copy(buffer, 10, 2), 1u);
    EXPECT_EQ(s.copy(buffer, 10, 3), 0u);
    EXPECT_EQ(s.copy(nullptr, 1, 0), 0u);
    EXPECT_STREQ(buffer, "c...");

    SipString out("old");
    EXPECT_EQ(s.copy(out, 5, 4), kSipBadArgument);
    EXPECT_EQ(out.view(), "old");
    EXPECT_EQ(s.copy(out, 5, 3), kSipOk);
    EXPECT_TRUE(out.isEmpty());
}

TEST(SipString, ComparesUnsignedBytesThenLengths) {
    const struct {
        const char* a;
        const char* b;
        int exact;
        int caseless;
    } cases[] = {
        {"ab", "ab", 0, 0}, {"abc", "ab", 1, 1}, {"a", "ab", -1, -1},      {"Content-ID", "CONTENT-id", 1, 0},
        {"Z", "_", -1, 1},  {"\xE9", "z", 1, 1}, {"\xC9", "\xE9", -1, -1}, {"ab", nullptr, 1, 1},
    };
    const auto sign = [](int n) { return (n > 0) - (n < 0); };
    for (const auto& [a, b, exact, caseless] : cases) {
        EXPECT_EQ(sign(SipString(a).compare(b)), exact) << a;
        EXPECT_EQ(sign(SipString(a).caseCompare(b)), caseless) << a;
    }
    EXPECT_EQ(SipString("ab").compare("abc", 2), 0);
    EXPECT_EQ(SipString("ab").caseCompare("ABC", 2), 0);
}

TEST(SipStrStream, PeeksIntoItsOwnCopy) {
    SipString source("a\xE9");
    SipStrStream s(source);
    source = "zz";
    s.discard(1);
    const SipStrStream copy(s);
    s.discard(1);
    EXPECT_EQ(copy.peek(0), 0xE9);
    EXPECT_EQ(copy.peek(1), -1);
    EXPECT_EQ(copy.peek(UINT32_MAX), -1);
}

TEST(SipStrStream, ShortReadsStayPutUnlessTheyFillAString) {
    SipStrStream s(SipString("xabc"));
    char buffer[] = ".....";
    EXPECT_EQ(s.get(buffer, 1), kSipOk);
    EXPECT_EQ(s.get(nullptr, 0), kSipNullOutput);
    EXPECT_EQ(s.get(buffer, 5), kSipEndOfStream);
    EXPECT_STREQ(buffer, "abc..");
    EXPECT_EQ(s.discard(4), kSipEndOfStream);
    EXPECT_FALSE(s.done());

    SipString out("old");
    EXPECT_EQ(s.get(5, out), kSipOk);
    EXPECT_EQ(out.view(), "abc");
    EXPECT_TRUE(s.done());
}

TEST(SipLWSStrStream, IgnoresLinearWhiteSpaceAtBothEnds) {
    const struct {
        const char* text;
        bool done;
    } cases[] = {{" \t abc", true}, {"abc \r\n\t", true}, {"abc \r\n", false}, {"abc d", false}};
    for (const auto& [text, done] : cases) {
        SipLWSStrStream s{SipString(text)};
        EXPECT_EQ(s.take(3), "abc");
        EXPECT_EQ(s.done(), done) << text;
    }
}

}  // namespace
