// The writers' documents as expat reads them: well-formed, and holding the values that were written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/XmlTree.h"
#include "xml/Documents.h"
#include "xml/inc/PresenceMarshaller.h"

namespace {

// Text that the writers must escape: markup, a CDATA end and quotes of both kinds.
constexpr char kAwkward[] = "a ]]> <b/> & \"q\" 'x' &amp;";

// Reads the document twice, with expat and with the decoder, and expects equal trees, so a mistake
// shared by writer and decoder still shows. A document that expat rejects gives an empty tree,
// which is why the tests check HasFailure() before they dereference an attribute or a child.
XmlTree readBack(const char* document) {
    EXPECT_NE(document, nullptr);
    const auto expat = readWithExpat(document != nullptr ? document : "");
    EXPECT_TRUE(expat.has_value()) << document;
    EXPECT_EQ(expat, readWithDecoder(document)) << document;
    return expat.value_or(XmlTree{});
}

// Gives the names in document order, and an empty list for a null element, so a missing element
// shows as a failed comparison instead of a crash.
std::vector<std::string> childNames(const XmlTree* element) {
    std::vector<std::string> names;
    // The conditional yields a vector of its own that lives until the loop ends, so the references
    // to its elements stay valid.
    for (const XmlTree& child : element != nullptr ? element->children : std::vector<XmlTree>{}) {
        names.push_back(child.name);
    }
    return names;
}

// The input holds the tuple's children in a different order from the one expected below, so the
// order must come from the writer and not from the document that was read.
TEST(IndependentRead, PidfDocumentsKeepTheirValuesAndTheTupleOrderOfRfc3863) {
    const auto presence = readPidf(
        "<presence entity='sip:a&amp;b&gt;c@example.com'><tuple id='t&quot;1'>"
        "<timestamp>2020-01-01T00:00:00Z</timestamp><note>a ]]&gt; &lt;b/> &amp; \"q\" 'x' &amp;amp;</note>"
        "<contact priority='0.5'>tel:+1&lt;2&gt;</contact><status><basic>open</basic></status>"
        "<op:service-description><op:service-id>a]]&gt;b</op:service-id></op:service-description>"
        "</tuple></presence>");
    PresenceMarshaller writer;
    const XmlTree document = readBack(writer.Marshall(presence.get()));
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(*document.attribute("entity"), "sip:a&b>c@example.com");
    const XmlTree* tuple = document.child("tuple");
    ASSERT_NE(tuple, nullptr);
    EXPECT_EQ(*tuple->attribute("id"), "t\"1");
    EXPECT_EQ(childNames(tuple),
              (std::vector<std::string>{"status", "op:service-description", "contact", "note", "timestamp"}));
    // The input's "&amp;amp;" stands for the five characters "&amp;". Decoding it twice, or
    // writing it without escaping the ampersand, would leave a bare "&" here.
    EXPECT_EQ(tuple->child("note")->text, kAwkward);
    EXPECT_EQ(tuple->child("contact")->text, "tel:+1<2>");
    EXPECT_EQ(*tuple->child("contact")->attribute("priority"), "0.5");
    EXPECT_EQ(tuple->child("timestamp")->text, "2020-01-01T00:00:00Z");
    // A bare "]]>" is not allowed in XML text, so the writer has to escape the bracket for expat
    // to accept the document.
    EXPECT_EQ(tuple->child("op:service-description")->child("op:service-id")->text, "a]]>b");
}

// The unknown child x carries a uri and a cid, the same names as the attributes of the resource
// around it. Were they stored there, "u" and "x" would replace "tel:+1>" and "r".
TEST(IndependentRead, RlmiDocumentsKeepTheirValues) {
    const auto list = readRlmi(
        "<list uri='sip:l&amp;1' version='1' fullState='true'><name>a ]]&gt; &lt;b/> &amp; \"q\" 'x' &amp;amp;</name>"
        "<resource uri='tel:+1&gt;' cid='r'><name>n&gt;</name><x cid='x' uri='u'/>"
        "<instance id='i' state='active' cid='c&lt;'/></resource>"
        "</list>");
    ListMarshaller writer;
    const XmlTree document = readBack(writer.Marshall(list.get()));
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(*document.attribute("uri"), "sip:l&1");
    EXPECT_EQ(document.child("name")->text, kAwkward);
    const XmlTree* resource = document.child("resource");
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(*resource->attribute("uri"), "tel:+1>");
    EXPECT_EQ(*resource->attribute("cid"), "r") << "an unknown child's attributes go with it";
    EXPECT_EQ(resource->child("name")->text, "n>");
    EXPECT_EQ(*resource->child("instance")->attribute("cid"), "c<");
}

// A list and an entry inside it both have a display-name. The entry's comes later in the text, so
// storing it on the list by mistake would overwrite the awkward text checked here.
TEST(IndependentRead, ResourceListsDocumentsKeepTheirValues) {
    const auto lists = readResourceLists(
        "<resource-lists><list name='a&gt;'><display-name>a ]]&gt; &lt;b/> &amp; \"q\" 'x' &amp;amp;</display-name>"
        "<entry uri='tel:+1&amp;'><display-name>d]]&gt;</display-name></entry></list></resource-lists>");
    Resource_listsMarshall writer;
    const XmlTree document = readBack(writer.Marshall(lists.get()));
    ASSERT_FALSE(HasFailure());
    const XmlTree* list = document.child("list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(*list->attribute("name"), "a>");
    EXPECT_EQ(list->child("display-name")->text, kAwkward);
    EXPECT_EQ(*list->child("entry")->attribute("uri"), "tel:+1&");
    // Reached through the entry, which shows that the inner name was written inside that element
    // and not beside it.
    EXPECT_EQ(list->child("entry")->child("display-name")->text, "d]]>");
}

}  // namespace
