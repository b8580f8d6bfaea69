/*
 * Drives the document generator directly, without a schema writer around it, and compares the
 * whole text it builds, spaces and line breaks included. It also covers use before the buffer
 * exists and text beyond the buffer's end.
 */
#include <gtest/gtest.h>

#include "imsframework/Malloced.h"
#include "xml/inc/xrXMLDocGenerator.h"

namespace {

// The writers' tests pin the operations that the writers use.
TEST(XmlGenerator, SpacesTheOperationsThatNoWriterUses) {
    XrXMLDocGenerator generator;
    generator.xrInitXmlDoc();
    // Null arguments fall back to version 1.0 and ISO-8859-15. The second header leaves no trace
    // in the expected text.
    generator.xrAddHeader(nullptr, nullptr);
    generator.xrAddHeader("1.1", "UTF-8");
    generator.xrAddComment("c");
    generator.xrStartElementNs("a", "n", "urn:n", 1);
    generator.xrStartAttributeNs("x", "<1>", "n", 0, 0);
    generator.xrStartAttributeNs("y", nullptr, nullptr, 0, 0);
    generator.xrSetXmlNamespace("p");
    generator.xrStartElementNs("b", nullptr, nullptr, 0);
    // The start tag of b is already closed, so this attribute is dropped rather than written into
    // the content.
    generator.xrStartAttribute("late", "1", 0, 0, 0);
    generator.xrXmlSetData(nullptr);
    generator.xrStartElementWithoutNL("c", 1);
    generator.xrStartAttribute("z", "2", 1, 1, 1);
    generator.xrStartElementSelfEnding("d");
    generator.xrStartElement(nullptr, 0);
    generator.xrEndXmlElementNs("b", nullptr);
    generator.xrEndXmlElementNs("a", "n");
    EXPECT_STREQ(generator.xrGetXmlDoc(), R"(<?xml version="1.0" encoding="ISO-8859-15"?>
<!--c -->
<n:a xmlns:n="urn:n"  n:x="&lt;1&gt;" y="">
<p:b> <p:c  p:z="2"/>
<p:d/>
</p:b>
</n:a>)");

    EXPECT_STREQ(Malloced<char>(generator.escapeString("say \"hi\" & go")).get(), "say &quot;hi&quot; &amp; go");
}

TEST(XmlGenerator, WritesOnlyIntoItsBuffer) {
    XrXMLDocGenerator generator;
    generator.xrXmlSetData("no buffer yet");
    generator.xrResetHeader();
    EXPECT_EQ(generator.xrGetXmlDoc(), nullptr);

    generator.xrInitXmlDoc();
    generator.xrSetXmlNamespace("p");
    // Of 40,000 characters the first 32,767 stay, and wasCut() reports the loss until
    // xrResetHeader() clears both the text and the flag.
    generator.xrXmlSetData(std::string(40000, 'x').c_str());
    EXPECT_EQ(generator.xrGetXmlDoc(), std::string(32767, 'x'));
    EXPECT_TRUE(generator.wasCut());

    generator.xrResetHeader();
    generator.xrEndXmlElement("a");
    EXPECT_STREQ(generator.xrGetXmlDoc(), "</a>");
    EXPECT_FALSE(generator.wasCut());
}

}  // namespace
