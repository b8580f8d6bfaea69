#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "xml/Documents.h"

namespace {

constexpr char kDocument[] = R"(
<resource-lists xmlns='urn:ietf:params:xml:ns:resource-lists'>
  <entry uri='outside any list'><display-name>lost</display-name></entry>
  <list name='a'>
    <entry cp:copyControl='to' uri='tel:+1'><display-name xml:lang='en'>&lt;entry/> &amp; co</display-name></entry>
    <display-name>Friends</display-name>
    <entry/><entry-ref/><unknown/>
    <list><entry-ref ref='r'/><external/></list>
    <external anchor='h'/>
  </list>
</resource-lists>)";

TEST(ResourceListsReader, KeepsTheMembersOfAListInOrder) {
    const auto root = readResourceLists(kDocument);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->mLists.size(), 1);
    const xr_listType& list = *root->mLists.at(0);
    EXPECT_STREQ(list.mName.get(), "a");
    std::string kinds;
    for (const XMLElement* child : list.mChildren) {
        kinds += std::string(child->TagName()) + " ";
    }
    EXPECT_EQ(kinds, "EntryType EntryType EntryRefType ListType ExternalType ");
    EXPECT_STREQ(xml::as<xr_entryType>(list.mChildren.at(0))->mDisplayName->mText.get(), "<entry/> & co");

    EXPECT_EQ(readResourceLists("<rl:resource-lists/>"), nullptr);
}

TEST(ResourceListsReader, PassesOverWhatAnUnknownElementHolds) {
    const auto root = readResourceLists(
        "<resource-lists><x:group><list name='inner'/></x:group><list name='a'><x:group><entry uri='tel:9'/>"
        "<display-name>Other</display-name></x:group><entry uri='tel:1'/></list></resource-lists>");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->mLists.size(), 1);
    const xr_listType& list = *root->mLists.at(0);
    EXPECT_STREQ(list.mName.get(), "a");
    EXPECT_EQ(list.mDisplayName, nullptr);
    ASSERT_EQ(list.mChildren.size(), 1);
    EXPECT_STREQ(xml::as<xr_entryType>(list.mChildren.at(0))->mUri.get(), "tel:1");
}

TEST(ResourceListsWriter, WritesAFixedLayoutThatReadsBack) {
    const char* expected = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource-lists  xmlns="urn:ietf:params:xml:ns:resource-lists"  )"
                           R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"  )"
                           R"(xmlns:cp="urn:ietf:params:xml:ns:copycontrol">
<list  name="a">
<display-name>Friends</display-name>
<entry  uri="tel:+1"  cp:copyControl="to">
<display-name>&lt;entry/&gt; &amp; co</display-name></entry>
<list>
<entry-ref  ref="r"></entry-ref>
<external></external></list>
<external  anchor="h"></external></list></resource-lists>)";
    LogCapture log;
    Resource_listsMarshall writer;
    EXPECT_STREQ(writer.Marshall(readResourceLists(kDocument).get()), expected);
    EXPECT_STREQ(writer.Marshall(readResourceLists(expected).get()), expected);
    EXPECT_EQ(log.count("AddEntryElementToXml Uri mandatory attribute"), 1u);
    EXPECT_EQ(log.count("ref mandatory attribute"), 1u);
}

TEST(ResourceListsWriter, WritesATreeBuiltByHand) {
    ResourceListsDataBinder binder;
    const std::unique_ptr<xr_resource_lists> root(binder.CreateRootElement());
    xr_listType* list = binder.CreateListType();
    ASSERT_EQ(root->ProcessUnMarshall("listing", nullptr, list), 1);
    char name[] = "n";
    list->setNameValue(name);
    auto* attributes = new XrSingleElementList;
    attributes->Add(new xr_AttributeValuePair("x", nullptr));
    attributes->Add(new xr_AttributeValuePair(nullptr, "nameless"));
    list->setAnyAttributeValue(attributes);
    EXPECT_EQ(list->getAnyAttributeValue(), attributes);

    Resource_listsMarshall writer;
    const std::string text = writer.Marshall(root.get());
    EXPECT_TRUE(text.ends_with(R"(<list  name="n"  x=""></list></resource-lists>)")) << text;
}

TEST(ResourceListsWriter, RefusesADocumentThatDoesNotFit) {
    expectDocumentsUpToTheLimit<Resource_listsMarshall>([](size_t length) {
        return readResourceLists("<resource-lists><list><display-name>" + std::string(length, 'x') +
                                 "</display-name></list></resource-lists>");
    });
}

}  // namespace
