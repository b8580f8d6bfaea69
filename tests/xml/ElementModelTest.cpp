/*
 * Checks the parts that the readers and writers of the three schemas share: the element list and
 * stack, the factory that picks a schema by id, the calls that hand an element its text and
 * children, and the string table. The element tests call ProcessUnMarshall by hand, where a name
 * with a leading slash brings text and a bare name brings a child object. LogCapture shows the
 * outcome of calls that report a problem through the log.
 */
#include <gtest/gtest.h>

#include <thread>

#include "support/LogCapture.h"
#include "xml/Documents.h"

namespace {

using Strings = xr_xml_common_array_definition;

// Entries are told apart by address, so four zero ints will do. The list runs 0,1,2,3, then 0,2,3
// after the first removal, 2 after the next two, and 2,1 once key 1 is added again.
TEST(ElementList, IndexesStayRightAcrossRemovals) {
    LogCapture log;
    int keys[4] = {};
    XrSingleElementList list;
    EXPECT_EQ(list.GetKeyAtIndex(0), nullptr);
    EXPECT_TRUE(log.contains("Head itself is null and No item is there to be removed"));
    for (int& key : keys) {
        list.Add(&key);
    }
    EXPECT_EQ(list.GetKeyAtIndex(3), &keys[3]);
    EXPECT_EQ(list.GetKeyAtIndex(1), &keys[1]);

    EXPECT_EQ(list.Remove(&keys[1]), 1);
    EXPECT_EQ(list.Remove(&keys[1]), 0);
    EXPECT_EQ(list.GetKeyAtIndex(1), &keys[2]);
    EXPECT_EQ(list.Remove(&keys[3]), 1);
    EXPECT_EQ(list.Remove(&keys[0]), 1);
    list.Add(&keys[1]);
    EXPECT_EQ(list.GetPtrToListHead()->m_pKey, &keys[2]);
    EXPECT_EQ(list.GetKeyAtIndex(1), &keys[1]);
    // Key 3 was the last entry when it was removed, so a stale tail would show here: the link
    // after the second node must be the end of the list.
    EXPECT_EQ(list.GetPtrToListHead()->m_pNext->m_pNext, list.GetPtrToListEnd());
    EXPECT_EQ(list.GetKeyAtIndex(2), nullptr);
    EXPECT_TRUE(log.contains("Invalid index"));
}

TEST(ElementStack, ReportsBothEnds) {
    LogCapture log;
    XmlCodeGenStack stack;
    stack.pop();
    EXPECT_EQ(stack.top(), nullptr);
    // One entry more than fits: entries 0 to 99 fill the stack and entry 100 is refused, so the
    // top stays at entry 99.
    int entries[XmlCodeGenStack::kCapacity + 1] = {};
    for (int& entry : entries) {
        stack.push(&entry);
    }
    EXPECT_EQ(stack.size(), 100);
    EXPECT_EQ(stack.top(), &entries[99]);
    // The single underflow line comes from pop(); asking an empty stack for its top returns null
    // without adding another.
    EXPECT_EQ(log.count("stack underflow"), 1u);
    EXPECT_EQ(log.count("stack overflow"), 1u);
}

TEST(XmlFactory, EachContextServesItsOwnSchema) {
    const struct {
        uint32_t id;
        const char* document;
        const char* className;
        const char* tagName;
    } cases[] = {
        {1, "<resource-lists/>", "xr_resource_lists", "ResourceLists"},
        {15, "<presence entity='e'/>", "xr_presence", "presence"},
        {17, "<list uri='u'/>", "xr_list", "rlmi:list"},
    };
    for (const auto& [id, document, className, tagName] : cases) {
        XMLContext* context = XMLFactory::newInstance(eXMLSchemaID{id});
        XMLElement* empty = context->createBinderFactory()->CreateRootElement();
        EXPECT_STREQ(empty->ClassName(), className);
        EXPECT_STREQ(empty->TagName(), tagName);
        EXPECT_STREQ(empty->ClassType(), "XMLObject");
        XMLElement* read = context->createUnMarshaller()->UnMarshall(document);
        EXPECT_NE(context->createMarshaller()->Marshall(read), nullptr) << document;

        // A note is not the root of any of these schemas, so the writer must refuse it just as it
        // refuses null.
        xr_note foreign;
        EXPECT_EQ(context->createMarshaller()->Marshall(&foreign), nullptr);
        EXPECT_EQ(context->createMarshaller()->Marshall(nullptr), nullptr);
        EXPECT_EQ(context->createUnMarshaller()->UnMarshall(static_cast<const char*>(nullptr)), nullptr);
        XMLFactory::DeleteElement(empty);
        XMLFactory::DeleteElement(read);
        XMLFactory::deleteContext(context);
    }
    EXPECT_EQ(XMLFactory::newInstance(eXMLSchemaID{2}), nullptr);
}

// The return value alone does not tell whether a child was kept: xr_contact answers 1 to a note
// that it ignores, and isAdopted() shows the difference. A child of the wrong kind for its name,
// or a null one, gives 0.
TEST(XmlElements, TellAKeptChildFromAnIgnoredOrRefusedOne) {
    xr_tuple tuple;
    xr_note note;
    EXPECT_EQ(tuple.ProcessUnMarshall("contact", nullptr, &note), 0);
    EXPECT_EQ(tuple.ProcessUnMarshall("/timestamp", "t", &note), 0);
    EXPECT_EQ(tuple.ProcessUnMarshall("contact", nullptr, nullptr), 0);
    EXPECT_EQ(xr_contact().ProcessUnMarshall("note", nullptr, &note), 1);
    EXPECT_FALSE(note.isAdopted());

    // Made with new because the tuple takes it over. The note above is never adopted, so it can
    // live on the stack.
    auto* kept = new xr_note;
    EXPECT_EQ(tuple.ProcessUnMarshall("unknown", nullptr, kept), 1);
    EXPECT_TRUE(kept->isAdopted());
    EXPECT_EQ(tuple.mExtensions.at(0), kept);
}

TEST(XmlElements, OmaValuesMatchByTheirBeginningAndCapsValuesWhole) {
    xr_ns_oma_pres_willingness willingness;
    // "close" falls short of "closed" and sets nothing, while "opened" begins with "open" and
    // counts as open.
    willingness.ProcessUnMarshall("/basic", "close", nullptr);
    EXPECT_EQ(willingness.mBasic, xml::BasicStatus::kNotGiven);
    willingness.ProcessUnMarshall("/basic", "opened", nullptr);
    EXPECT_EQ(willingness.mBasic, xml::BasicStatus::kOpen);
    willingness.ProcessUnMarshallAttribute("until", nullptr, nullptr);
    EXPECT_STREQ(willingness.mAttributes.at(0)->mName.get(), "until");

    xr_ns_oma_pres_barring_state barring;
    barring.ProcessUnMarshall("/registration-state", "active", nullptr);
    EXPECT_EQ(barring.mState, xml::OmaState::kNotGiven);
    barring.ProcessUnMarshall("/barring-state", "terminated-by-server", nullptr);
    EXPECT_EQ(barring.mState, xml::OmaState::kTerminated);

    xr_ns_caps_servcapstype caps;
    // The trailing space alone makes this value unknown, since caps values must match whole.
    caps.ProcessUnMarshall("/audio", "true ", nullptr);
    caps.ProcessUnMarshall("/video", "true", nullptr);
    EXPECT_EQ(caps.mAudio, xml::CapsFlag::kNotGiven);
    EXPECT_EQ(caps.mVideo, xml::CapsFlag::kTrue);
}

TEST(StringTable, KeepsItsRowsInPlace) {
    EXPECT_STREQ(Strings::getStringName(e_XmlStrRef{0}), "XR_NULL");
    EXPECT_STREQ(Strings::getStringName(e_XmlStrRef{266}), "urn:ietf:params:xml:ns:gruuinfo");
}

TEST(StringTable, WritersOnDifferentThreadsShareTheTokenSafely) {
    const auto churn = [] {
        for (int i = 0; i < 2000; ++i) {
            const PresenceMarshaller writer;
        }
    };
    std::thread other(churn);
    churn();
    other.join();
    // With both threads' writers gone the token is null again. Reading it before join() would race
    // with the other thread.
    EXPECT_EQ(Strings::m_pXmlStrRef, nullptr);

    const ListMarshaller writer;
    const Strings* token = Strings::m_pXmlStrRef;
    EXPECT_NE(token, nullptr);
    EXPECT_EQ(Strings::CreateArrayInstance(), token);
}

}  // namespace
