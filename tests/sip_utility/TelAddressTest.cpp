#include <gtest/gtest.h>

#include <string>

#include "sip_utility/src/xrSipAddress.h"
#include "sip_utility/src/xrTelAddress.h"
#include "support/LogCapture.h"

namespace {

std::string printed(TelAddress& address) {
    EXPECT_EQ(address.getStringLength(), address.toString().getLength());
    return std::string(address.toString().view());
}

std::string names(TelAddress& address) {
    std::string joined;
    for (auto* name = address.getParameterNames(); name != nullptr && *name != nullptr; ++name) {
        joined.append((*name)->view()).append(" ");
    }
    return joined;
}

TEST(TelAddress, PrintsWhatItParsed) {
    const struct {
        const char* text;
        const char* printed;
        TelPhoneType type = TelPhoneType::kGlobal;
    } cases[] = {
        {" tel:+1-201-555-0123 junk", "tel:+1-201-555-0123"},
        {"<tel:+1234>", "<tel:+1234>"},
        {R"("B" <tel:+1;ext=(7)>)", R"("B" <tel:+1;ext=(7)>)"},
        {"tel:+49;isub=a%20;phone-context=+49", "<tel:+49;isub=a%20;phone-context=+49>"},
        {"tel:+1;b=2;c;A=1;ab", "<tel:+1;A=1;ab;b=2;c>"},
        {"tel:+1;phone=x;ISUB=x", "<tel:+1;ISUB=x;phone=x>"},
        {"tel:*31#", "tel:*31#", TelPhoneType::kLocal},
        {"tel:7a;phone-context=example", "<tel:7a;phone-context=example>", TelPhoneType::kLocal},
    };
    for (const auto& [text, expected, type] : cases) {
        TelAddress address{SipString(text)};
        EXPECT_EQ(address.getStatus(), kSipOk) << text;
        EXPECT_EQ(address.getPhoneType(), type) << text;
        EXPECT_EQ(printed(address), expected);
    }
}

TEST(TelAddress, SaysWhyATextIsRefused) {
    const struct {
        const char* text;
        const char* logLine;
    } cases[] = {
        {"", "NULL or empty address"},
        {"@", "doesn't begin with display name"},
        {"TEL:+1234", "missing < after display name"},
        {"<sip:+1>", "missing 'tel:' scheme"},
        {"<tel:+1234", "does not terminate with '>'"},
        {"tel:+", "No phonedigit found"},
        {"tel:+--", "no DIGIT in Stream"},
        {"tel:---", "no (HEXDIG / '*' / '#') in Stream"},
        {"tel:x", "Did not find phonedigithex"},
        {"tel:+1;isub=", "could not match isub param value"},
        {"tel:+1;ext=x", "could not match ext param value"},
        {"tel:+1;phone-context=1", "could not match context param value"},
        {"tel:+1;ext=7;isub=1", "duplicate param isub"},
        {"tel:+1;isub=1;ext=7", "duplicate param ext"},
        {"tel:+1;a;phone-context=+1", "duplicate param phone-context"},
        {"tel:+1;_a", "bad parameter name"},
    };
    for (const auto& [text, logLine] : cases) {
        LogCapture log;
        EXPECT_EQ(TelAddress(SipString(text)).getStatus(), kSipBadArgument) << text;
        EXPECT_TRUE(log.contains(logLine)) << text;
    }
}

TEST(TelAddress, ChangesShowInThePrintedFormAndRefusalsDoNot) {
    const struct {
        const char* start;
        YORF_EXCEPTION_CODES (TelAddress::*change)(const SipString&);
        const char* value;
        const char* printed;  // null when the change is refused
    } cases[] = {
        {"tel:+1", &TelAddress::setDisplayName, " Bob ", "Bob <tel:+1>"},
        {"B <tel:+1>", &TelAddress::setDisplayName, "", "tel:+1"},
        {"tel:+1", &TelAddress::setDisplayName, "B <", nullptr},
        {"tel:1", &TelAddress::setPhoneNumber, " +2", "tel:+2"},
        {"tel:+1", &TelAddress::setPhoneNumber, "2", nullptr},
        {"tel:+1", &TelAddress::setPhoneNumber, "+2x", nullptr},
        {"tel:+1", &TelAddress::setPhoneNumber, "", nullptr},
        {"tel:+1;phone-context=a", &TelAddress::setPhoneNumber, "2", "<tel:2;phone-context=a>"},
        {"tel:+1;a", &TelAddress::setISDNSubAddr, "x", "<tel:+1;isub=x;a>"},
        {"tel:+1;isub=2", &TelAddress::setISDNSubAddr, "", "<tel:+1;isub=2>"},
        {"<tel:+1;ext=2>", &TelAddress::setISDNSubAddr, "9", nullptr},
        {"tel:+1;ext=2", &TelAddress::setExtension, "3", "<tel:+1;ext=3>"},
        {"<tel:+1;isub=2>", &TelAddress::setExtension, "9", nullptr},
        {"tel:+1", &TelAddress::setExtension, "x", nullptr},
        {"tel:+1", &TelAddress::setContext, "+49", "<tel:+1;phone-context=+49>"},
        {"tel:+1", &TelAddress::setContext, "a b", nullptr},
        {"tel:+1;ext=2;a", &TelAddress::removeParameter, "EXT", "<tel:+1;a>"},
        {"tel:+1;phone-context=a", &TelAddress::removeParameter, "phone-context", "tel:+1"},
        {"<tel:1;phone-context=a>", &TelAddress::removeParameter, "phone-context", nullptr},
    };
    for (const auto& [start, change, value, expected] : cases) {
        SCOPED_TRACE(std::string(start) + " with " + value);
        TelAddress address{SipString(start)};
        printed(address);
        EXPECT_EQ((address.*change)(value), expected != nullptr ? kSipOk : kSipBadArgument);
        EXPECT_EQ(printed(address), expected != nullptr ? expected : start);
        EXPECT_EQ(address.getPhoneType(), TelAddress(address.toString()).getPhoneType());
    }
}

TEST(TelAddress, ReachesEveryParameterByName) {
    TelAddress address("tel:+1");
    EXPECT_EQ(address.getParameterNames(), nullptr);
    EXPECT_EQ(address.setParameter("isub", ""), kSipBadArgument);
    EXPECT_EQ(address.getStatus(), kSipBadArgument);
    EXPECT_EQ(address.getParameter("isub"), nullptr);

    address.setParameter("x", "3");
    address.setParameter("ISUB", "2");
    EXPECT_EQ(names(address), "isub x ");
    address.setContext("+1");
    EXPECT_EQ(names(address), "isub phone-context x ");
    EXPECT_EQ(address.getParameter("Isub")->view(), "2");
    EXPECT_EQ(address.getParameter("X")->view(), "3");

    SipString uri("old");
    address.getURIString(uri);
    EXPECT_EQ(uri.view(), "+1;isub=2;phone-context=+1;x=3");
    EXPECT_EQ(address.getURIStringLength(), uri.getLength() + 4);

    // The argument is an entry of the array that the removal discards.
    address.removeParameter(*address.getParameterNames()[0]);
    address.removeParameter("x");
    EXPECT_EQ(names(address), "phone-context ");
}

TEST(TelAddress, BecomesTheUserPartOfASipAddress) {
    TelAddress tel("Bob <tel:*31#;isub=1[2];phone-context=Example>");
    SipAddress sip("Old <sips:old@h:1;lr>");
    sip.toString();
    EXPECT_EQ(tel.toSipAddress(sip), kSipOk);
    EXPECT_EQ(sip.toString().view(), "Bob <sips:*31%23;isub=1%5b2%5d;phone-context=example@h:1;user=phone>");

    SipAddress wildcard("*");
    EXPECT_EQ(tel.toSipAddress(wildcard), kSipBadArgument);
    EXPECT_EQ(TelAddress("tel:").toSipAddress(sip), kSipNotConstructed);

    SipStrStream in(SipString("\xE9%2F%"));
    SipString out("old");
    EXPECT_EQ(TelAddress::convertTelToSipUserInfoSyntax(in, out), kSipOk);
    EXPECT_EQ(out.view(), "%e9%2f%25");
}

}  // namespace
