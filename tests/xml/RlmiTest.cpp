#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "xml/Documents.h"

namespace {

constexpr char kDocument[] = R"(
<list xmlns='urn:ietf:params:xml:ns:rlmi' fullState='true' version='7' uri='tel:+100' cid='root'>
  <resource uri='tel:+200' foo='bar'>
    <instance id='i1' state='active' cid='c1'/>
    <instance id='i2' state='terminated' reason='noresource' x='y'><x:more id='other'/></instance>
    <name>Bob</name>
  </resource>
  <name xml:lang='en'>Friends &amp; family</name>
</list>)";

TEST(RlmiReader, ReadsAList) {
    const auto list = readRlmi(kDocument);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->mUri.get(), "tel:+100");
    EXPECT_EQ(list->mVersion, 7u);
    EXPECT_EQ(list->mFullState, 1u);
    EXPECT_STREQ(list->mNames.at(0)->mValue.get(), "Friends & family");
    ASSERT_EQ(list->mResources.size(), 1);

    const xr_resource& resource = *list->mResources.at(0);
    EXPECT_STREQ(resource.mUri.get(), "tel:+200");
    ASSERT_EQ(resource.mInstances.size(), 2);
    EXPECT_EQ(resource.mInstances.at(0)->mState, xml::InstanceState::kActive);
    EXPECT_STREQ(resource.mInstances.at(0)->mCid.get(), "c1");
    EXPECT_EQ(resource.mInstances.at(1)->mState, xml::InstanceState::kTerminated);
    EXPECT_STREQ(resource.mInstances.at(1)->mReason.get(), "noresource");
    EXPECT_STREQ(resource.mInstances.at(1)->mId.get(), "i2") << "an unknown child's attribute must not replace it";
}

TEST(RlmiReader, ReadsTheLeadingDigitsOfAVersionThatFits) {
    const std::pair<std::string, uint32_t> cases[] = {{"12x", 12},       {"abc", 0}, {"4294967295", 4294967295},
                                                      {"4294967297", 0}, {"-1", 0},  {repeat("9", 30), 0}};
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(readRlmi("<list version='" + text + "'/>")->mVersion, expected) << text;
    }
}

TEST(RlmiReader, MatchesNamesAndFullStateAsWritten) {
    EXPECT_EQ(readRlmi("<rlmi:list uri='u'/>"), nullptr);
    const auto list = readRlmi("<list fullState='TRUE'><rlmi:resource uri='r'/></list>");
    EXPECT_EQ(list->mFullState, 0u);
    EXPECT_EQ(list->mUri, nullptr);
    EXPECT_TRUE(list->mResources.empty());
}

TEST(RlmiReader, PassesOverWhatAnUnknownElementHolds) {
    const auto list = readRlmi(
        "<list uri='a'><x:group><list uri='b'/><name>Other</name><resource uri='tel:9'/></x:group>"
        "<resource uri='tel:1'><x:wrap><name>Other</name><instance id='i' state='terminated'/></x:wrap></resource>"
        "</list>");
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->mUri.get(), "a");
    EXPECT_TRUE(list->mNames.empty());
    ASSERT_EQ(list->mResources.size(), 1);
    EXPECT_STREQ(list->mResources.at(0)->mUri.get(), "tel:1");
    EXPECT_TRUE(list->mResources.at(0)->mNames.empty() && list->mResources.at(0)->mInstances.empty());
}

TEST(RlmiWriter, WritesAFixedLayoutThatReadsBack) {
    const char* expected = R"(<?xml version="1.0" encoding="UTF-8"?>
<list  xmlns="urn:ietf:params:xml:ns:rlmi"  cid="root"  uri="tel:+100"  version="7"  fullState="true">
<name>Friends &amp; family</name>
<resource  foo="bar"  uri="tel:+200">
<name>Bob</name>
<instance  cid="c1"  id="i1"  state="active"></instance>
<instance  x="y"  reason="noresource"  id="i2"  state="terminated"></instance></resource></list>)";
    ListMarshaller writer;
    EXPECT_STREQ(writer.Marshall(readRlmi(kDocument).get()), expected);
    EXPECT_STREQ(writer.Marshall(readRlmi(expected).get()), expected);
}

TEST(RlmiWriter, RefusesATreeThatLacksAMandatoryValue) {
    const std::pair<const char*, const char*> cases[] = {
        {"<list/>", "AddListElementToXml Uri mandatory"},
        {"<list uri='l'><resource/></list>", "AddResourceElementToXml Uri mandatory"},
        {"<list uri='l'><resource uri='r'><instance state='pending'/></resource></list>", "Id mandatory"},
        {"<list uri='l'><resource uri='r'><instance id='i' state='odd'/></resource></list>", "state mandatory"},
    };
    for (const auto& [document, line] : cases) {
        LogCapture log;
        EXPECT_EQ(ListMarshaller().Marshall(readRlmi(document).get()), nullptr) << document;
        EXPECT_TRUE(log.contains(line)) << document;
    }
}

TEST(RlmiWriter, RefusesADocumentThatDoesNotFit) {
    expectDocumentsUpToTheLimit<ListMarshaller>(
        [](size_t length) { return readRlmi("<list uri='u'><name>" + std::string(length, 'x') + "</name></list>"); });
}

}  // namespace
