#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/SampleNotify.h"
#include "uce/IMSPresenceXmlParser.h"
#include "uce/ServiceNames.h"
#include "xml/inc/XMLResourceList.h"

namespace {

namespace service = uce::service;

constexpr char kContact[] = "tel:+15550100";

class PresenceXmlParser : public testing::Test {
protected:
    uce::DecodedPidf decodeTuples(const std::string& tuples) {
        return uce::DecodedPidf(parser.decodePidfXml(sample::pidf(kContact, tuples).c_str()));
    }
    uce::DecodedRlmi decodeList(const std::string& text) {
        return uce::DecodedRlmi(parser.decodeRlmiXml(text.c_str()));
    }

    IMSPresenceXmlParser parser;
};

std::string describing(std::string_view serviceId) {
    return "<service-description><service-id>" + std::string(serviceId) + "</service-id></service-description>";
}

TEST_F(PresenceXmlParser, CopiesEveryFieldOfATuple) {
    const uce::DecodedPidf document(parser.decodePidfXml(sample::contactPidf(kContact).c_str()));
    ASSERT_TRUE(document);
    EXPECT_STREQ(document->entity, kContact);
    ASSERT_EQ(document->tupleCount, sample::kTuplesPerContact);

    const xrRichPresenceInfo& call = document->tuples[0];
    EXPECT_EQ(call.serviceId, service::kMmtel);
    EXPECT_STREQ(call.version, "1.0");
    EXPECT_STREQ(call.description, "RCS service");
    EXPECT_STREQ(call.contact, kContact);
    EXPECT_STREQ(call.timestamp, "2024-05-01T12:00:00Z");
    EXPECT_EQ(call.basicStatus, uce::BasicStatus::kOpen);
    EXPECT_EQ(call.audio + call.video, 2U);
    EXPECT_STREQ(call.duplex, "full");

    const xrRichPresenceInfo& chat = document->tuples[1];
    EXPECT_EQ(chat.audio + chat.video, 0U);
    EXPECT_STREQ(chat.duplex, "");
}

// Servers write the event packages of RFC 5196 into the servcaps of a capability-discovery tuple.
TEST_F(PresenceXmlParser, ReadsTuplesBesideServcapsThatNameThePresencePackage) {
    const uce::DecodedPidf document(decodeTuples(R"(
  <tuple id="discovery">
    <status><basic>open</basic></status>
    <op:service-description>
      <op:service-id>org.3gpp.urn:urn-7:3gpp-application.ims.iari.rcse.dp</op:service-id>
      <op:version>1.0</op:version>
    </op:service-description>
    <caps:servcaps>
      <caps:event-packages><caps:supported><caps:presence/></caps:supported></caps:event-packages>
    </caps:servcaps>
    <contact>tel:+15550100</contact>
  </tuple>
  <tuple id="call">
    <status><basic>open</basic></status>
    <op:service-description>
      <op:service-id>org.3gpp.urn:urn-7:3gpp-service.ims.icsi.mmtel</op:service-id>
      <op:version>1.0</op:version>
    </op:service-description>
    <caps:servcaps><caps:audio>true</caps:audio><caps:video>false</caps:video></caps:servcaps>
    <contact>tel:+15550100</contact>
    <timestamp>2024-05-01T12:00:00Z</timestamp>
  </tuple>
)"));
    ASSERT_TRUE(document);
    EXPECT_STREQ(document->entity, kContact);
    ASSERT_EQ(document->tupleCount, 2);
    EXPECT_EQ(document->tuples[0].serviceId, service::kRcseDp);
    EXPECT_EQ(document->tuples[1].serviceId, service::kMmtel);
    EXPECT_EQ(document->tuples[1].audio, 1U);
    EXPECT_STREQ(document->tuples[1].timestamp, "2024-05-01T12:00:00Z");
}

TEST_F(PresenceXmlParser, KeepsOnlyTuplesOfSupportedServicesAndLeavesNoGap) {
    const std::string videoCaps = "<servcaps><video>true</video></servcaps>";
    const struct {
        std::string content;
        const char* keptAs;  // the service id, or null for a refused tuple
        uint32_t video;
    } cases[] = {
        {describing("ORG.GSMA.RCS.ISBOT"), "ORG.GSMA.RCS.ISBOT", 0},
        {videoCaps + describing(service::kIsBot), "org.gsma.rcs.isbot", 1},
        {describing("unknown") + describing(service::kIsBot) + videoCaps, "org.gsma.rcs.isbot", 0},
        {videoCaps + "<status><basic>closed</basic></status>", "", 1},
        {describing("org.gsma.rcs.isbo"), nullptr, 0},
        {"<service-description/>" + videoCaps, nullptr, 0},
        {"<contact>tel:+15550100</contact>", nullptr, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.content);
        const auto document =
            decodeTuples("<tuple>" + row.content + "</tuple>" + sample::tuple(kContact, service::kGeoPush, "1.0"));
        ASSERT_EQ(document->tupleCount, row.keptAs != nullptr ? 2U : 1U);
        EXPECT_EQ(document->tuples[document->tupleCount - 1].serviceId, service::kGeoPush);
        EXPECT_EQ(document->tuples[0].video, row.video);
        if (row.keptAs != nullptr) {
            EXPECT_STREQ(document->tuples[0].serviceId, row.keptAs);
            EXPECT_EQ(document->tuples[0].basicStatus, uce::BasicStatus::kClosed);
        }
    }
}

TEST_F(PresenceXmlParser, CutsTextsToTheirFields) {
    const auto document = decodeTuples(sample::tuple(std::string(1100, 'c'), service::kMmtel, "1.0.0.0.0"));
    ASSERT_EQ(document->tupleCount, 1U);
    EXPECT_EQ(document->tuples[0].contact, std::string(1024, 'c'));
    EXPECT_STREQ(document->tuples[0].version, "1.0.0.0");
}

TEST_F(PresenceXmlParser, TellsAnEmptyDocumentFromNoDocument) {
    for (const char* text : {static_cast<const char*>(nullptr), "", "<presence>", "<list/>"}) {
        EXPECT_FALSE(uce::DecodedPidf(parser.decodePidfXml(text)));
    }
    for (const char* text : {"<presence><tuple><servcaps/></tuple></presence>", "<presence entity='e'></presence>",
                             "<presence entity='e'><tuple/></presence>"}) {
        const uce::DecodedPidf document(parser.decodePidfXml(text));
        ASSERT_TRUE(document) << text;
        EXPECT_EQ(document->tupleCount, 0U) << text;
    }
}

TEST_F(PresenceXmlParser, CopiesAListWithItsUsableResources) {
    const auto list = decodeList(R"(<list uri="sip:l@example.com;x=1;y" version="7" fullState="true">
        <name>Friends</name><name>Amis</name>
        <resource uri="tel:1"><name>Ann</name>
            <instance id="i1" state="terminated" reason="noresource" cid="c1"/><instance id="i2" state="pending"/>
        </resource>
        <resource uri="tel:"/>
        <resource uri="tel:3"><instance state="odd"/></resource>
        <resource/>
    </list>)");
    ASSERT_TRUE(list);
    EXPECT_STREQ(list->uri, "sip:l@example.com");
    EXPECT_EQ(list->version, 7U);
    EXPECT_EQ(list->fullState, 1U);
    EXPECT_STREQ(list->name, "Friends");
    ASSERT_EQ(list->resourceCount, 2U);

    const xrResourceInfo& first = *list->resources;
    EXPECT_EQ((std::vector<std::string>{first.uri, first.name, first.instanceId, first.reason, first.cid}),
              (std::vector<std::string>{"tel:1", "Ann", "i1", "noresource", "c1"}));
    EXPECT_EQ(first.state, uce::ResourceState::kTerminated);
    EXPECT_STREQ(first.next->uri, "tel:3");
    EXPECT_EQ(first.next->state, uce::ResourceState::kActive);
    EXPECT_EQ(first.next->next, nullptr);
}

// A part's body lies among the other parts, with no NUL after it.
TEST_F(PresenceXmlParser, ReadsAViewOfADocumentNoFurtherThanItsEndOrItsFirstNul) {
    const std::function<bool(std::string_view)> decodesPidf = [this](std::string_view view) {
        return uce::DecodedPidf(parser.decodePidfXml(view)) != nullptr;
    };
    const std::function<bool(std::string_view)> decodesRlmi = [this](std::string_view view) {
        return uce::DecodedRlmi(parser.decodeRlmiXml(view)) != nullptr;
    };
    const struct {
        std::string text;
        const std::function<bool(std::string_view)>& decodes;
    } kDocuments[] = {{sample::contactPidf(kContact), decodesPidf},
                      {sample::rlmi(sample::resource("tel:1", "c1")), decodesRlmi}};
    for (const auto& [text, decodes] : kDocuments) {
        const std::string_view whole(text);
        EXPECT_TRUE(decodes(whole)) << text;
        // The text goes on to the end of the document beyond each of these.
        EXPECT_FALSE(decodes(whole.substr(0, whole.size() - 1))) << text;
        std::string cut = text;
        cut[cut.size() / 2] = '\0';
        EXPECT_FALSE(decodes(cut)) << text;
    }
}

TEST_F(PresenceXmlParser, RefusesAListWithoutUriOrFirstResource) {
    EXPECT_EQ(parser.decodeRlmiXml(nullptr), nullptr);
    for (const char* text :
         {"<list uri='u'>", "<list><resource uri='tel:1'/></list>", "<list uri='u'></list>",
          "<list uri='u'><resource uri='tel:'/><resource uri='tel:2'/></list>", "<list uri='u'><resource/></list>"}) {
        EXPECT_FALSE(decodeList(text)) << text;
    }
}

TEST_F(PresenceXmlParser, EncodesASubscriptionListThatReadsBack) {
    char uris[][uce::kUriCapacity] = {"tel:+15550100", "sip:a@example.com?x=\"1\"&y=<2"};
    const struct {
        const char* given;
        const char* written;
    } names[] = {{"", "dummy-rfc5367"}, {"friends", "friends"}};
    for (const auto& name : names) {
        xrRichPresenceSubscribeList list{.count = 2, .listName = "", .uris = uris};
        uce::setField(list.listName, name.given);
        const std::unique_ptr<xr_resource_lists> root(
            ResourceListsUnMarshaller().UnMarshall(parser.encodeResListsXml(&list)));
        ASSERT_TRUE(root);
        ASSERT_EQ(root->mLists.size(), 1U);
        const xr_listType& members = *root->mLists.at(0);
        EXPECT_STREQ(members.mName.get(), name.written);
        ASSERT_EQ(members.mChildren.size(), 2U);
        EXPECT_STREQ(xml::as<xr_entryType>(members.mChildren.at(0))->mUri.get(), uris[0]);
        EXPECT_STREQ(xml::as<xr_entryType>(members.mChildren.at(1))->mUri.get(), uris[1]);
    }

    xrRichPresenceSubscribeList empty{.count = 0, .listName = "", .uris = uris};
    EXPECT_EQ(parser.encodeResListsXml(&empty), nullptr);
    EXPECT_EQ(parser.encodeResListsXml(nullptr), nullptr);
}

}  // namespace
