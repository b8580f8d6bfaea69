#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sip_utility/src/xrSipAddress.h"
#include "sip_utility/src/xrSipHeader.h"
#include "sip_utility/src/xrSipUtils.h"
#include "support/LogCapture.h"

namespace {

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

TEST(SipUtils, CutsATextAtTheWholeDelimiter) {
    char text[] = "a:b::c::d";
    char* rest = nullptr;
    EXPECT_EQ(NSIP_strtok(text, ";", &rest), nullptr);
    EXPECT_EQ(NSIP_strtok(text, nullptr, &rest), nullptr);
    EXPECT_EQ(rest, nullptr);
    EXPECT_STREQ(NSIP_strtok(text, "::", &rest), "a:b");
    EXPECT_STREQ(rest, "c::d");
    EXPECT_STREQ(NSIP_strtok(text, "", &rest), "");
    EXPECT_EQ(rest, text);
}

TEST(SipUtils, TrimsSpacesButNotTabs) {
    std::pair<std::string, const char*> cases[] = {{"  a b  ", "a b"}, {" \ta\t ", "\ta\t"}, {"   ", ""}, {"", ""}};
    for (auto& [text, trimmed] : cases) {
        EXPECT_STREQ(RemoveSpaces(text.data()), trimmed);
    }
}

TEST(SipUtils, ReadsTheSentByOfAVia) {
    const std::string longHost(243, 'h');
    const struct {
        std::string via, address, header;
    } cases[] = {
        {"SIP/2.0/UDP 192.0.2.1:5060;branch=z9hG4bK", "sip:192.0.2.1:5060", "Via: sip:192.0.2.1:5060;branch=z9hG4bK"},
        {"SIP/2.0/TCP h;branch=z9hG4bKUDP1", "sip:h", "Via: sip:h;branch=z9hG4bKUDP1"},
        {" SIP / 2.0 / TCP [::1] : 1 ; x = \"a b\"", "sip:[::1]:1", "Via: sip:[::1]:1;x=\"a b\""},
        {"SIP/2.0/UDP a#b@h", "sip:a%23b@h", "Via: sip:a#b@h"},
        {"SIP/2.0/UDP " + longHost, "sip:" + longHost, "Via: sip:" + longHost},
    };
    for (const auto& [via, expectedAddress, expectedHeader] : cases) {
        const std::unique_ptr<SipAddress> address(ParseViaHeaderToAdress(via.c_str()));
        const std::unique_ptr<SipHeader> header(ParseViaHeaderToHeader(via.c_str()));
        ASSERT_TRUE(address && header) << via;
        EXPECT_EQ(address->toString().getText(), expectedAddress);
        EXPECT_EQ(header->toString()->getText(), expectedHeader);
    }
}

TEST(SipUtils, SaysWhyAViaIsRefused) {
    const std::string tooLong = "SIP/2.0/UDP " + std::string(244, 'h');
    const std::pair<const char*, const char*> cases[] = {
        {nullptr, "Viaheader is null"},
        {"", "empty VIA header"},
        {tooLong.c_str(), "too long"},
        {"SIP/2.0/TLS UDP.example", "No or unknown Transport found"},
        {"SIP/2.0/SCTP h", "No or unknown Transport found"},
        {"SIP/2.0/UDPLITE h", "No or unknown Transport found"},
        {"h;a=b/c/UDP h", "No or unknown Transport found"},
        {"SIP/2.0/UDP h>", "VIA header parsing failure"},
    };
    for (const auto& [via, reason] : cases) {
        LogCapture log;
        EXPECT_EQ(ParseViaHeaderToAdress(via), nullptr);
        EXPECT_EQ(ParseViaHeaderToHeader(via), nullptr);
        EXPECT_EQ(log.count(reason), 2u) << reason;
    }
}

TEST(SipUtils, PicksTheLargestOfValidAndDistinctQValues) {
    struct {
        std::vector<std::string> values;
        int index;
        const char* logged;
    } cases[] = {
        {{"0.5", "1", "0.7"}, 1, "Index is 1"},
        {{"0.123", "0.", "0.13", "0.2"}, 3, "Index is 3"},
        {{"0"}, 0, "Index is 0"},
        {{"1", "0.5", "1.000"}, 255, "Index is -1"},
        {{"0.5", "1.001"}, 255, "only 0's"},
        {{"-1"}, 255, "Sign present"},
        {{".5"}, 255, "NO Integer part"},
        {{"00.5"}, 255, "single digit"},
        {{"2"}, 255, "MUST be 0/1"},
        {{""}, 255, "MUST be 0/1"},
        {{"0.1234"}, 255, "atmost 3 digits"},
        {{"0.x"}, 255, "only digits"},
        {{}, 255, "Arr Count is 0"},
    };
    for (auto& [values, index, logged] : cases) {
        LogCapture log;
        EXPECT_EQ(ValidateAndGetMaxQValue(pointersTo(values).data(), values.size()), index) << logged;
        EXPECT_TRUE(log.contains(logged)) << logged;
    }
}

TEST(SipUtils, QValuesFromANullEntryOnCountAsZero) {
    char half[] = "0.5";
    char* values[] = {half, nullptr};
    EXPECT_EQ(ValidateAndGetMaxQValue(values, 2), 0);
    EXPECT_EQ(ValidateAndGetMaxQValue(values, 3), 255);
    EXPECT_EQ(ValidateAndGetMaxQValue(values + 1, 1), 255);
}

TEST(SipUtils, LooksForAValueAmongTheFirstTwenty) {
    std::vector<std::string> texts(19, "other");
    texts.insert(texts.end(), {"foo", "bar"});
    std::vector<char*> values = pointersTo(texts);
    char capitalised[] = "Foo";
    EXPECT_TRUE(xrSipCheckIfHeaderValuePresent(values.data(), values[19], 0));
    EXPECT_TRUE(xrSipCheckIfHeaderValuePresent(values.data(), capitalised, 1));
    EXPECT_FALSE(xrSipCheckIfHeaderValuePresent(values.data(), capitalised, 0));
    EXPECT_FALSE(xrSipCheckIfHeaderValuePresent(values.data(), values[20], 0));
    EXPECT_FALSE(xrSipCheckIfHeaderValuePresent(&values[20], capitalised, 1));
    EXPECT_FALSE(xrSipCheckIfHeaderValuePresent(values.data(), nullptr, 0));
    EXPECT_FALSE(xrSipCheckIfHeaderValuePresent(nullptr, capitalised, 0));
}

TEST(SipUtils, ComparesUserPortAndHostOfTwoUris) {
    const std::string huge = "sip:" + std::string(65536, 'h');
    struct {
        std::string remote, local;
        const char* difference;
    } cases[] = {
        {"sip:a@h", "Al <sip:a@h:5060;lr>", nullptr},
        {"sip:a@[::1]", "sip:a@[0:0:0:0:0:0:0:1]", nullptr},
        {"sip:a@h trailing", "sip:a@h", nullptr},
        {"sip:a:x@h", "sip:a:y@h", "UserName MisMatch"},
        {"sips:a@h", "sip:a@h", "PortMisMatch Remote = 5061 Local = 5060"},
        {"sip:a@H", "sip:a@h", "FQDN MisMatch"},
        {"sip:10.0.0.1", "sip:h", "FQDN MisMatch"},
        {"sip:1.2.3.4", "sip:[102:304::]", "IP Addr Comparision failed"},
        {"sip:", "sip:", "LocalHost Empty"},
        {"sip:", "sip:h", "Decode Error RemotStr=3 LocalStr=0"},
        {huge, huge, "Host is too long"},
    };
    for (auto& [remote, local, difference] : cases) {
        LogCapture log;
        EXPECT_EQ(CompareSIPURI(remote.data(), local.data()), difference == nullptr) << remote;
        EXPECT_TRUE(difference == nullptr || log.contains(difference)) << difference;
    }
    EXPECT_FALSE(CompareSIPURI(nullptr, cases[0].local.data()));
}

TEST(SipUtils, ClassifiesHosts) {
    const std::pair<const char*, unsigned> cases[] = {{"10.0.0.1", 1}, {"[::1]", 2}, {"::1", 2}, {"10.0.0.1.2", 0},
                                                      {"example", 0},  {"[]", 0},    {"[", 0},   {"", 0}};
    for (const auto& [host, type] : cases) {
        EXPECT_EQ(GetHostType(host), type) << host;
    }
    EXPECT_EQ(GetHostType(nullptr), 0u);
}

TEST(SipUtils, ReadsOnlyPlainNumbersThatFitThirtyTwoBits) {
    EXPECT_EQ(xrAtoi32("4294967295"), 4294967295u);
    EXPECT_EQ(xrAtoi32((std::string(254, '0') + "7").c_str()), 7u);
    EXPECT_EQ(xrAtoi32(nullptr), 0u);
    for (const std::string& text :
         std::vector<std::string>{"4294967297", "12a", "+1", "-1", " 1", std::string(255, '0') + "7"}) {
        LogCapture log;
        EXPECT_EQ(xrAtoi32(text.c_str()), 0u) << text;
        EXPECT_TRUE(log.contains("xrAtoi32 | Conversion Failed")) << text;
    }
}

}  // namespace
