#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "uce/PresenceTupleWrapper.h"
#include "uce/ServiceNames.h"

namespace {

using uceaidlservice::PresTupleInfo;
namespace service = uce::service;
namespace tag = uce::tag;

xrRichPresenceInfo record(std::string_view id, std::string_view version, std::string_view contact = "tel:+15550100") {
    xrRichPresenceInfo tuple{};
    uce::setField(tuple.serviceId, id);
    uce::setField(tuple.version, version);
    uce::setField(tuple.contact, contact);
    uce::setField(tuple.timestamp, "2020-01-01T00:00:00Z");
    return tuple;
}

std::vector<PresTupleInfo> convert(const std::vector<xrRichPresenceInfo>& records) {
    std::vector<PresenceTupleWrapper> wrappers;
    PresenceTupleWrapper::populatePresTupleWrapperArray(wrappers, records.data(), records.size());
    return PresenceTupleWrapper::getHidlVec(wrappers);
}

TEST(PresenceTupleWrapper, NamesTheFeatureTagByServiceVersionAndMedia) {
    const struct {
        std::string_view id;
        const char* version;
        uint32_t audio;
        uint32_t video;
        std::string_view featureTag;
    } cases[] = {
        {service::kFileTransfer, "1.0", 0, 0, tag::kFileTransfer},
        {"ORG.OPENMOBILEALLIANCE:FILE-TRANSFER", "2.0", 0, 0, tag::kFileStoreAndForward},
        {service::kFileTransfer, "3.0", 0, 0, ""},
        {service::kChatSession, "2.0", 0, 0, tag::kChat},
        {service::kImSession, "2.0", 0, 0, ""},
        {service::kCallComposer, "2.0", 0, 0, tag::kMmtelCallComposer},
        {service::kMmtel, "", 1, 0, tag::kMmtelVoice},
        {service::kMmtel, "", 0, 1, tag::kMmtelVideo},
        {service::kIpCall, "1.0", 0, 1, tag::kIpVoiceCall},
        {service::kIpCall, "1.0", 1, 1, tag::kIpVideoCall},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.id) + " " + row.version);
        xrRichPresenceInfo tuple = record(row.id, row.version);
        tuple.audio = row.audio;
        tuple.video = row.video;
        const auto infos = convert({tuple});
        ASSERT_EQ(infos.size(), 1U);
        EXPECT_EQ(infos[0].featureTag, row.featureTag);
        EXPECT_EQ(infos[0].contactUri, "tel:+15550100");
        EXPECT_EQ(infos[0].timestamp, "2020-01-01T00:00:00Z");
        EXPECT_EQ(infos[0].version, "");
    }
}

TEST(PresenceTupleWrapper, MergesEachChatbotServiceIntoItsFirstEntry) {
    const auto infos = convert({record("unknown", "1.0"), record(service::kChatbot, "1.0", "sip:first@example.com"),
                                record(service::kStandaloneChatbot, "2.0"), record(service::kChatbot, "2.0"),
                                record(service::kChatbot, "3.0"), record("unknown", "1.0")});
    ASSERT_EQ(infos.size(), 4U);
    EXPECT_EQ(infos[1].featureTag, tag::kChatbot);
    EXPECT_EQ(infos[1].contactUri, "sip:first@example.com");
    EXPECT_EQ(infos[1].version, "+g.gsma.rcs.botversion=\"#=1,#=2,\"");
    EXPECT_EQ(infos[2].featureTag, tag::kStandaloneChatbot);
    EXPECT_EQ(infos[2].version, "+g.gsma.rcs.botversion=\"#=2\"");
}

TEST(PresenceTupleWrapper, HandsBackAVersionForChatbotsOnly) {
    PresTupleInfo info{.version = "kept"};
    PresenceTupleWrapper(PresTupleInfo{"+g.other", "tel:+15550100", "now", "#=1"}).get(info);
    EXPECT_EQ(info.featureTag + " " + info.contactUri + " " + info.timestamp, "+g.other tel:+15550100 now");
    EXPECT_EQ(info.version, "kept");

    PresenceTupleWrapper(PresTupleInfo{.featureTag = std::string(tag::kChatbot), .version = "#=1"}).get(info);
    EXPECT_EQ(info.version, "+g.gsma.rcs.botversion=\"#=1\"");
}

TEST(PresenceTupleWrapper, StaysEmptyWithoutARecord) {
    const LogCapture log;
    PresTupleInfo info{"tag", "contact", "timestamp"};
    PresenceTupleWrapper(nullptr).get(info);
    EXPECT_EQ(info.featureTag + info.contactUri + info.timestamp, "");
    EXPECT_TRUE(log.contains("PresenceTupleWrapper constr() Invalid Param"));
}

}  // namespace
