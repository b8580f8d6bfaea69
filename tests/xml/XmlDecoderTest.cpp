#include <gtest/gtest.h>

#include <string>

#include "xml/inc/XmlCommon.h"
#include "xml/inc/XmlDecoder.h"

namespace {

// Spells the events: "a " start tag, "a.x=1 " attribute, "a; " end of the attributes, "/a(text) " end tag.
class XmlDecoderTest : public testing::Test, public XmlDecoderSchema {
protected:
    XmlDecoderTest() { decoder.m_pSchema = this; }

    int decode(std::string_view text) { return decoder.Decode(text.data(), static_cast<int>(text.size())); }
    int decodeAfresh(std::string_view text) {
        decoder.ResetXmlDecoder();
        decoder.InitXmlDecoder();
        events.clear();
        return decode(text);
    }
    int decodeInPlaceAfresh(std::string& text) {
        decoder.ResetXmlDecoder();
        decoder.InitXmlDecoder();
        events.clear();
        return decoder.DecodeInPlace(text.data(), static_cast<int>(text.size()));
    }

    int ProcessAttribute(const char* element, const char* attribute, const char* value) override {
        events += std::string(element) + "." + attribute + "=" + value + " ";
        return answer;
    }
    int ProcessElement(const char* name, const char* value) override {
        events += name + (value != nullptr ? "(" + std::string(value) + ") " : " ");
        return answer;
    }
    int ProcessState(const char* element) override {
        events += std::string(element) + "; ";
        return answer;
    }
    int Validate() override { return 0; }
    XMLElement* GetSessionData() override { return nullptr; }
    void SetSchemaListener(void*) override {}

    XmlDecoder decoder;
    std::string events;
    int answer = 0;
};

TEST_F(XmlDecoderTest, RaisesTheSameEventsHoweverTheDocumentIsSplit) {
    const struct {
        std::string_view text;
        const char* events;
    } cases[] = {
        {"<a/>", "a a; /a() "},
        {"<a x='1' y=\"\">t</a>", "a a.x=1 a.y= a; /a(t) "},
        {"<a\n x = \"1'=\"y='\"' />", "a a.x=1'= a.y=\" a; /a() "},
        {"< n:a ><b  > x </b>tail</n:a>", "n:a n:a; b b; /b( x ) /n:a(tail) "},
        {"<a x='&amp;lt;&gt;'>&quot;&apos;&lt;&amp;amp;&#38;&</a>", "a a.x=&lt;> a; /a(\"'<&amp;&#38;&) "},
        {"<?xml version='1.0'?>\n<!----><a><!-- <c --></a>", "a a; /a() "},
        {"<a><b>t</b\n>x<!-- c -->y<?p d?><!---->z&amp;</a\t >", "a a; b b; /b(t) /a(xyz&) "},
        {"<a>x &lt;<!-- c -->y<?p?>z</a>", "a a; /a(x <yz) "},
        // Texts without an entity among those with one, and an '&' in a tag or a comment before them.
        {"<a><b>x</b><c y='&amp;'>&lt;</c><d>&gt;z</d><e>w</e>&amp;</a>",
         "a a; b b; /b(x) c c.y=& c; /c(<) d d; /d(>z) e e; /e(w) /a(&) "},
        {"<a><b>x</b><!-- & --><c>y</c><d>&lt;</d>\n</a>", "a a; b b; /b(x) c c; /c(y) d d; /d(<) /a(\n) "},
        {"<a b='1' c='2' d='3' e='4' f='5' g='6' h='7' i='8' j='&amp;' k=''>t</a>",
         "a a.b=1 a.c=2 a.d=3 a.e=4 a.f=5 a.g=6 a.h=7 a.i=8 a.j=& a.k= a; /a(t) "},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(decodeAfresh(text), XR_XML_SUCCESS) << text;
        EXPECT_EQ(events, expected);
        std::string whole(text);
        EXPECT_EQ(decodeInPlaceAfresh(whole), XR_XML_SUCCESS) << text;
        EXPECT_EQ(events, expected);
        for (size_t cut = 1; cut < text.size(); ++cut) {
            EXPECT_EQ(decodeAfresh(text.substr(0, cut)), XR_XML_INCOMPLETE) << text << cut;
            EXPECT_EQ(decoder.m_DecodeState, XR_XML_PARSE_CONTINUE);
            EXPECT_EQ(decode(text.substr(cut)), XR_XML_SUCCESS) << text << cut;
            EXPECT_EQ(events, expected) << cut;

            std::string head(text.substr(0, cut));
            EXPECT_EQ(decodeInPlaceAfresh(head), XR_XML_INCOMPLETE) << text << cut;
            head.assign(head.size(), '#');  // the decoder keeps what it needs of the caller's text
            EXPECT_EQ(decode(text.substr(cut)), XR_XML_SUCCESS) << text << cut;
            EXPECT_EQ(events, expected) << cut;
        }
    }
}

TEST_F(XmlDecoderTest, ASyntaxErrorIsFinal) {
    for (const char* text :
         {"<>", "< />", "<a b>", "<a =>", "<a ='1'>", "<a x=1>", "<a x=>", "<a x=='1'>", "<a x y='1'>", "<a x='1' y/>",
          "<a 'x'>", "<a x='1>2'/>", "<?x>", "<!--->", "<a><!-- 1 > 2 --></a>", "<!DOCTYPE x><a/>"}) {
        EXPECT_EQ(decodeAfresh(text), XR_XML_ERROR) << text;
        EXPECT_EQ(decoder.m_DecodeState, XR_XML_PARSE_ERROR) << text;
        EXPECT_EQ(decode("<a/>"), XR_XML_ERROR) << text;
    }
    decodeAfresh("<a x='1' y>");
    EXPECT_EQ(events, "a ") << "no attribute of a bad list is raised";
}

TEST_F(XmlDecoderTest, ABadEndTagOrNoInputFailsAndLeavesTheState) {
    for (const char* text : {"</a>", "<a></b>", "<a></ a>", "<a></a b>", "<ab></a>", "<a><![CDATA[x]]></a>", ""}) {
        EXPECT_EQ(decodeAfresh(text), XR_XML_ERROR) << text;
        EXPECT_EQ(decoder.m_DecodeState, XR_XML_PARSE_BEGIN) << text;
    }
    EXPECT_EQ(decoder.Decode(nullptr, 1), XR_XML_ERROR);
}

TEST_F(XmlDecoderTest, TheHandlerCanRefuseOnlyASeparateEndTag) {
    answer = -1;
    EXPECT_EQ(decodeAfresh("<a x='1'/>"), XR_XML_SUCCESS);
    EXPECT_EQ(decodeAfresh("<a></a>"), XR_XML_ERROR);
}

TEST_F(XmlDecoderTest, InputEndsAtANulOrWithTheRoot) {
    EXPECT_EQ(decode(std::string_view("<a>\0</a>", 8)), XR_XML_INCOMPLETE);
    EXPECT_EQ(decode("</a>junk<"), XR_XML_SUCCESS);
    EXPECT_EQ(decode("<b/>"), XR_XML_SUCCESS);
    EXPECT_EQ(events, "a a; /a() ");
}

TEST_F(XmlDecoderTest, DecodeAttributesLeavesABareNameToItsCaller) {
    char bare[] = "a ";
    char full[] = "b x='1'";
    EXPECT_EQ(decoder.DecodeAttributes(bare), 1);
    EXPECT_EQ(decoder.DecodeAttributes(full), 0);
    EXPECT_EQ(decoder.DecodeAttributes(nullptr), -1);
    EXPECT_EQ(events, "b b.x=1 ");
}

TEST_F(XmlDecoderTest, ElementsOpenedByHandShareTheNameStack) {
    EXPECT_STREQ(static_cast<char*>(decoder.PushElement("a")->mData), "a");
    EXPECT_EQ(decode("<b>"), XR_XML_INCOMPLETE);
    const std::unique_ptr<BuddyLinkList> node(decoder.PopElement());
    EXPECT_STREQ(static_cast<char*>(node->mData), "b");
    XmlDecoder::FreeElement(node->mData);
    EXPECT_EQ(decode("</a>"), XR_XML_SUCCESS);
    EXPECT_EQ(decoder.PopElement(), nullptr);

    decoder.ResetXmlDecoder();
    EXPECT_EQ(decoder.PushElement("a"), nullptr);
}

TEST(XmlText, TheDecodersFunctionsWorkInPlace) {
    char list[] = ",a;b";
    char* rest = nullptr;
    EXPECT_STREQ(XmlDecoder::N_strtok(list, ",;", &rest), "a");
    EXPECT_STREQ(XmlDecoder::N_strtok(rest, ",;", &rest), "b");
    EXPECT_EQ(XmlDecoder::N_strtok(rest, ",;", &rest), nullptr);

    char text[] = " \t&x;&lt;&x; \r\n";
    XmlDecoder::UnescapeXmlString(text, "&x;", '!');
    EXPECT_STREQ(XmlDecoder::TrimSpaces(text), "!&lt;!");
}

TEST(XmlText, TheCommonFunctionsWorkInPlace) {
    char text[] = " \"<a>  \"";
    char* inner = XmlCommon::RemoveQuotes(XmlCommon::SkipSpaces(text));
    XmlCommon::TrimRightSingle(inner);
    EXPECT_STREQ(XmlCommon::LocateBeginElement(text), "<a> ");
    EXPECT_STREQ(XmlCommon::LocateEndElement(text), "> ");
    char quote[] = "\"";
    EXPECT_STREQ(XmlCommon::RemoveQuotes(quote), "");

    EXPECT_EQ(XmlCommon::IsEmailFormat("a@b"), 1);
    EXPECT_EQ(XmlCommon::IsEmailFormat("aor=a@b"), 0);
    EXPECT_EQ(XmlCommon::IsEmailFormat("ab"), 0);
}

TEST(BuddyLinkList, GrowsAndShrinksAtItsEnd) {
    int values[] = {1, 2, 3};
    BuddyLinkList head;
    for (int& value : values) {
        head.SeekEnd()->Append(&value);
    }
    EXPECT_EQ(std::unique_ptr<BuddyLinkList>(head.RemoveLast())->mData, &values[2]);
    head.FreeList([](void* value) { *static_cast<int*>(value) = 0; });
    EXPECT_EQ(values[0] + values[1] + values[2], 3);
    EXPECT_EQ(head.RemoveLast(), nullptr);
}

}  // namespace
