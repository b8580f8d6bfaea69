#include <gtest/gtest.h>

#include <string>

#include "sip_utility/src/xrSipHeader.h"
#include "support/LogCapture.h"

namespace {

std::string printed(SipHeader& header) {
    EXPECT_EQ(header.getHeaderValueLength(), header.getHeaderValue()->getLength());
    EXPECT_EQ(header.getStringLength(), header.toString()->getLength());
    return std::string(header.toString()->view());
}

TEST(SipHeader, SeparatesTheValueFromItsParameters) {
    const struct {
        const char* name;
        const char* text;
        const char* value;
        const char* printed;
    } cases[] = {
        {" Content-Type ", R"( multipart/related;type="a/b+xml" ; boundary=b1 )", "multipart/related",
         R"(Content-Type: multipart/related;boundary=b1;type="a/b+xml")"},
        {"X", "a b  c", "a b  c", "X: a b  c"},
        {"Route", "<sip:a.example;lr>;expires=60", "<sip:a.example;lr>", "Route: <sip:a.example;lr>;expires=60"},
        {"authorization", R"(Digest realm="r", nonce="n" )", "Digest", R"(authorization: Digest nonce="n",realm="r")"},
        {"WWW-Authenticate", "Basic ", "Basic", "WWW-Authenticate: Basic"},
        {"Proxy-Authenticate", "A b", "A", "Proxy-Authenticate: A b"},
        {"Proxy-Authorization", "A b", "A", "Proxy-Authorization: A b"},
    };
    for (const auto& [name, text, value, expected] : cases) {
        SipHeader header(name, text);
        EXPECT_EQ(header.getStatus(), kSipOk) << text;
        EXPECT_EQ(header.getValue().view(), value);
        EXPECT_EQ(printed(header), expected);
    }
}

TEST(SipHeader, MeasuresEachTelUriWhereItStands) {
    for (const char* value : {"<tel:+1234567890;ext=1> <tel:+1>", "<tel:+1> <tel:+1234567890>", "<sip:h> B <tel:+1>"}) {
        const std::string text = std::string(value) + ";q=1";
        SipHeader header("P-Asserted-Identity", text.c_str());
        EXPECT_EQ(header.getStatus(), kSipOk) << value;
        EXPECT_EQ(header.getValue().view(), value);
    }
}

TEST(SipHeader, SaysWhyItIsRefused) {
    const struct {
        const char* name;
        const char* text;
        const char* logLine;
    } cases[] = {
        {"", "x", "name was NULL or empty"},
        {"Content ID", "x", "setName | parsing failed"},
        {"X", " ", "value parsing failed"},
        {"X", "<abc>", "value parsing failed"},
        {"X", "<sips:bad uri>", "value parsing failed"},
        {"X", "a;b;B", "duplicate parameter name"},
        {"X", "a;b c", "trailing characters in value"},
        {"Authorization", "Digest;x", "trailing characters in value"},
    };
    for (const auto& [name, text, logLine] : cases) {
        LogCapture log;
        EXPECT_EQ(SipHeader(name, text).getStatus(), kSipBadArgument) << text;
        EXPECT_TRUE(log.contains(logLine)) << text;
    }
}

TEST(SipHeader, ChangesShowInThePrintedFormAndRefusalsDoNot) {
    SipHeader header("X", "a;p=1");
    printed(header);
    EXPECT_EQ(header.setName("Authorization"), kSipBadArgument);
    EXPECT_EQ(header.setValue("text;x=1"), kSipBadArgument);
    EXPECT_EQ(header.setParameter("p", "1 2"), kSipBadArgument);
    EXPECT_EQ(header.getStatus(), kSipBadArgument);
    EXPECT_EQ(printed(header), "X: a;p=1");

    EXPECT_EQ(header.setName("Y"), kSipOk);
    EXPECT_EQ(printed(header), "Y: a;p=1");
    EXPECT_EQ(header.setValue(" b "), kSipOk);
    EXPECT_EQ(printed(header), "Y: b;p=1");
    EXPECT_EQ(header.setParameter("P", "\"2\""), kSipOk);
    EXPECT_EQ(printed(header), "Y: b;P=\"2\"");
    EXPECT_EQ(header.removeParameter("p"), kSipOk);
    EXPECT_EQ(printed(header), "Y: b");
    EXPECT_EQ(header.setValue(""), kSipOk);
    EXPECT_TRUE(header.toString()->isEmpty());
}

TEST(SipHeader, WithoutAValueParsesButDoesNotPrint) {
    SipHeader header("X", "");
    EXPECT_EQ(header.getStatus(), kSipOk);
    LogCapture log;
    EXPECT_TRUE(header.toString()->isEmpty());
    EXPECT_TRUE(log.contains("SipHeader::toString - getHeaderValue failed"));
}

TEST(SipHeader, KeepsOnlyAPrefixOfEveryTruncation) {
    const std::string_view text =
        "\"caf\xC3\xA9\\\"\" <sip:a%41:p@[::ffff:1.2.3.4]:5;x=\"y\"?h=%20>,<urn:a:%2F> \r\n <tel:+1;ext=2;a=b>;r=[::1]";
    ASSERT_EQ(SipHeader("X", SipString(text)).getStatus(), kSipOk);
    for (size_t length = 0; length < text.size(); ++length) {
        const std::string_view cut = text.substr(0, length);
        EXPECT_TRUE(cut.starts_with(SipHeader("X", SipString(cut)).getValue().view())) << cut;
    }
}

// Quadratic work on any of these stalls the test.
TEST(SipHeader, ParsesHugeValuesInStepWithTheirLength) {
    constexpr int kCount = 100'000;
    std::string addresses;
    std::string params;
    for (int i = 0; i < kCount; ++i) {
        addresses += "<sip:alice@presence.example.org> ";
        params += ";parameter" + std::to_string(i);
    }
    for (const std::string& text : {addresses, "a" + params, "<tel:+1" + params + ">"}) {
        EXPECT_EQ(SipHeader("X", text.c_str()).getStatus(), kSipOk);
    }
}

}  // namespace
