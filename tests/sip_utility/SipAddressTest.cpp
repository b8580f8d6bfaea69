#include <gtest/gtest.h>

#include <string>

#include "sip_utility/src/xrSipAddress.h"
#include "support/LogCapture.h"

namespace {

std::string printed(SipAddress& address) {
    EXPECT_EQ(address.getURIStringLength(), address.getURI().getLength());
    EXPECT_EQ(address.getStringLength(), address.toString().getLength());
    return std::string(address.toString().view());
}

TEST(SipAddress, SplitsIntoItsParts) {
    SipAddress address(R"( "A B" <sips:alice:pw@[::1]:5070;transport=tcp>)");
    ASSERT_EQ(address.getStatus(), kSipOk);
    EXPECT_EQ(address.getDisplayName().view(), R"("A B")");
    EXPECT_EQ(address.getScheme().view(), "sips");
    EXPECT_EQ(address.getUser().view(), "alice:pw");
    EXPECT_EQ(address.getHost().view(), "[::1]");
    EXPECT_EQ(address.getParams().getParameter("transport")->view(), "tcp");
    EXPECT_EQ(address.getURI().view(), "sips:alice:pw@[::1]:5070");
}

TEST(SipAddress, PrintsWhatItParsed) {
    const struct {
        const char* text;
        const char* printed;
        int port;
    } cases[] = {
        {"* ", "*", 0},
        {" sip:alice@host ", "sip:alice@host", 5060},
        {"SIPS:h", "SIPS:h", 5061},
        {"sipsx:h:0", "sipsx:h", 5060},
        {"sip:h:65535", "sip:h:65535", 65535},
        {"sip:a@h;lr;x=1", "<sip:a@h;x=1;lr>", 5060},
        {"<sip:h>;tag=1", "sip:h", 5060},
        {"sip:h?subject=x&priority=y", "sip:h", 5060},
        {"A B<sip:a@h:5070>", "A B <sip:a@h:5070>", 5070},
    };
    for (const auto& [text, expected, port] : cases) {
        SipAddress address{SipString(text)};
        EXPECT_EQ(address.getStatus(), kSipOk) << text;
        EXPECT_EQ(printed(address), expected);
        EXPECT_EQ(address.getPort(), port) << text;
    }
}

TEST(SipAddress, RefusesWhatTheGrammarDoesNotAllow) {
    const struct {
        const char* text;
        const char* logLine;
    } cases[] = {
        {"", "NULL or empty address"},
        {" *", nullptr},
        {"sip:h junk", nullptr},
        {"sip:h?a", nullptr},
        {"sip:h:", nullptr},
        {"sip:h:65536", "65536 is out of range"},
        {"sip:h:000001", "too many digits (6)"},
        {"sip:@h", "couldn't find host"},
        {"sip:h;", "bad parameter name"},
        {"<:h>", "couldn't find scheme"},
        {"<sip>", "missing ':' after scheme"},
        {"<sip:h", "missing '>'"},
        {"@<sip:h>", "invalid display name"},
    };
    for (const auto& [text, logLine] : cases) {
        LogCapture log;
        EXPECT_EQ(SipAddress(SipString(text)).getStatus(), kSipBadArgument) << text;
        EXPECT_TRUE(logLine == nullptr || log.contains(logLine)) << text;
    }
}

TEST(SipAddress, JoinsADisplayNameAndAUri) {
    SipAddress address("Bob", " sip:b@h;lr ");
    EXPECT_EQ(address.getStatus(), kSipOk);
    EXPECT_EQ(printed(address), "Bob <sip:b@h;lr>");
    EXPECT_EQ(SipAddress("", "<sip:h> junk").getStatus(), kSipOk);
    EXPECT_EQ(SipAddress("", "sip:h junk").getStatus(), kSipBadArgument);
    EXPECT_EQ(SipAddress("B <", "sip:h").getStatus(), kSipBadArgument);
    EXPECT_EQ(SipAddress("Bob", "").getStatus(), kSipBadArgument);
}

TEST(SipAddress, ReadsOneNameAddrFromAStream) {
    SipStrStream s(SipString(" A <sip:h;lr> sip:h"));
    EXPECT_EQ(SipAddress(s).getStatus(), kSipOk);
    EXPECT_EQ(s.rest(), " sip:h");
    EXPECT_EQ(SipAddress(s).getStatus(), kSipBadArgument);

    SipStrStream uri(SipString("sip:h"));
    SipString part;
    SipPort port;
    EXPECT_EQ(SipAddress::parseAddrSpec(uri, &part, &part, &part, &port, nullptr), kSipBadArgument);
}

TEST(SipAddress, ChangesShowInThePrintedFormAndRefusalsDoNot) {
    constexpr const char* kStart = "A <sip:a@h:1;lr>";
    const struct {
        YORF_EXCEPTION_CODES (SipAddress::*set)(const SipString&);
        const char* value;
        const char* printed;
        const char* refusal = nullptr;
    } cases[] = {
        {&SipAddress::setDisplayName, " B C ", "B C <sip:a@h:1;lr>"},
        {&SipAddress::setDisplayName, "", "<sip:a@h:1;lr>"},
        {&SipAddress::setDisplayName, "A <", kStart, "trailing characters in display name"},
        {&SipAddress::setScheme, "sips", "A <sips:a@h:1;lr>"},
        {&SipAddress::setScheme, "", kStart, "NULL or empty scheme"},
        {&SipAddress::setScheme, "1", kStart, "setScheme | parsing failed"},
        {&SipAddress::setUser, "b:pw", "A <sip:b:pw@h:1;lr>"},
        {&SipAddress::setUser, "", "A <sip:h:1;lr>"},
        {&SipAddress::setUser, "b@", kStart, "trailing characters in user"},
        {&SipAddress::setHost, "[::1]", "A <sip:a@[::1]:1;lr>"},
        {&SipAddress::setHost, "", kStart, "NULL or empty host"},
        {&SipAddress::setHost, "g:1", kStart, "trailing characters in host"},
        {&SipAddress::setURI, "sips:g;x=1", "A <sips:g;lr>"},
        {&SipAddress::setURI, "sips:b@g x", kStart, "trailing chars in URI"},
    };
    for (const auto& [set, value, expected, refusal] : cases) {
        SCOPED_TRACE(value);
        SipAddress address{SipString(kStart)};
        printed(address);
        LogCapture log;
        const auto code = (address.*set)(value);
        EXPECT_EQ(code, refusal != nullptr ? kSipBadArgument : kSipOk);
        EXPECT_EQ(address.getStatus(), code);
        EXPECT_TRUE(refusal == nullptr || log.contains(refusal));
        EXPECT_EQ(printed(address), expected);

        SipAddress wildcard("*");
        EXPECT_EQ((wildcard.*set)(value), kSipBadArgument);
        EXPECT_EQ(printed(wildcard), "*");
    }
}

TEST(SipAddress, PortAndParametersChangeUnlessItIsTheWildcard) {
    SipAddress address("sip:h:1");
    printed(address);
    address.setPort(0);
    EXPECT_EQ(printed(address), "sip:h");
    address.setParameter("lr", "");
    EXPECT_EQ(printed(address), "<sip:h;lr>");
    address.removeParameter("LR");
    EXPECT_EQ(printed(address), "sip:h");
    EXPECT_EQ(address.setURI(""), kSipNotConstructed);

    SipAddress wildcard("*");
    EXPECT_EQ(wildcard.setPort(1), kSipBadArgument);
    EXPECT_EQ(wildcard.setParameter("lr", ""), kSipBadArgument);
    wildcard.removeParameter("lr");
    EXPECT_EQ(wildcard.getStatus(), kSipOk);
    EXPECT_EQ(printed(wildcard), "*");
}

}  // namespace
