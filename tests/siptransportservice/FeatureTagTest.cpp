#include <gtest/gtest.h>

#include "siptransportservice/ImsSipConnectionImpl.h"

namespace {

const std::string kChatbot = R"(+g.3gpp.iari-ref="urn%3Aurn-7%3A3gpp-application.ims.iari.rcs.chatbot")";
const std::string kStandalone = R"(+g.3gpp.iari-ref="urn%3Aurn-7%3A3gpp-application.ims.iari.rcs.chatbot.sa")";

std::string bot(const std::string& versions) {
    return "+g.gsma.rcs.botversion=\"" + versions + "\";";
}

struct Negotiation {
    std::string requested;
    std::string refused;
    std::string supported;
};

void check(std::initializer_list<Negotiation> cases) {
    for (const auto& [requested, refused, supported] : cases) {
        const auto connection = ndk::SharedRefBase::make<ImsSipConnectionImpl>(nullptr, requested, 1, 0);
        connection->parseRequestedFeatureTags();
        EXPECT_EQ(connection->generateSupportedFtStringFromDeniedList(refused), supported)
            << requested << " less " << refused;
    }
}

TEST(FeatureTags, LeavesOutExactlyTheRefusedTags) {
    check({
        {"tagA;;tagB;", "", "tagA;tagB;"},
        {"tagA;tagB;", "tagB;", "tagA;"},
        {"tagA;tagB;", "tagb;tag;", "tagA;tagB;"},
        {"tagA;tagB;", "tagB;tagA;", ""},
        {";", "", ""},
    });
}

TEST(FeatureTags, TheFinalSeparatorMayBeMissing) {
    check({
        {"tagA;tagB", "", "tagA;tagB;"},
        {"tagA;tagB;", "tagB", "tagA;"},
        {"x", "", "x;"},
        {bot("#=1") + kChatbot, "", bot("#=1") + kChatbot + ";"},
    });
}

TEST(FeatureTags, BotVersionsNeedAChatbotTag) {
    const std::string both = bot("#=1") + kChatbot + ";" + kStandalone + ";";
    check({
        {"tagA;" + bot("#=1"), "", "tagA;"},
        {both, kChatbot, bot("#=1") + kStandalone + ";"},
        {both, kStandalone, bot("#=1") + kChatbot + ";"},
        {both, kChatbot + ";" + kStandalone, ""},
    });
}

TEST(FeatureTags, RefusedBotVersionsGoWhateverTheirOrder) {
    const std::string chatbot = kChatbot + ";";
    check({
        {chatbot + bot("#=1,#=2,#=3") + "z;", bot("#=2"), chatbot + bot("#=1,#=3") + "z;"},
        {chatbot + bot("#=2,#=1"), bot("#=1"), chatbot + bot("#=2")},
        {chatbot + bot("#=4,#=1,#=3,#=1,#=2"), bot("#=3,#=1"), chatbot + bot("#=4,#=2")},
        {chatbot + bot("#=1,#=2"), bot("#=2,#=1"), chatbot},
        {chatbot + bot("#=x,#=99999999999"), "", chatbot + bot("#=0,#=2147483647")},
        {chatbot + bot("#=1") + bot("#=2"), "", chatbot + bot("#=1,#=2")},
    });
}

TEST(FeatureTags, OnlyTagsAddedToTheRequestedListAreAskedFor) {
    using TagList = ImsSipConnectionImpl::TagList;
    const auto connection = ndk::SharedRefBase::make<ImsSipConnectionImpl>(nullptr, "", 1, 0);
    connection->setFeatureTagVector({"a", "b"}, static_cast<int>(TagList::kRequested));
    connection->setFeatureTagVector({"c"}, static_cast<int>(TagList::kOther));
    connection->setFeatureTagVector({"d"}, 2);
    EXPECT_EQ(connection->generateSupportedFtStringFromDeniedList(""), "a;b;");
}

}  // namespace
