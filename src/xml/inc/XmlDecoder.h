// The streaming tokenizer under every reader. It checks the nesting of tags and knows nothing of schemas or
// namespaces. It reads no CDATA, DOCTYPE or character references, and a tag ends at its first '>'. Comments and
// processing instructions are passed over; the text on both sides of them is the element's.
//
// A decoder and its handler serve one document on one thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xml/inc/BuddyLinkList.h"
#include "xml/inc/Inlining.h"

class XMLElement;

// The parse handler. The texts it is given are valid during the call only.
class XmlDecoderSchema {
public:
    virtual ~XmlDecoderSchema() = default;
    virtual int Validate() = 0;
    virtual int ProcessAttribute(const char* element, const char* attribute, const char* value) = 0;
    // A start tag comes with a NULL value, an end tag as "/" and its name with the text before it. Only the result
    // for a separate end tag counts: anything but 0 stops the parse.
    virtual int ProcessElement(const char* name, const char* value) = 0;
    // Follows the attributes of every start tag.
    virtual int ProcessState(const char* element) = 0;
    // The root element built, or NULL.
    virtual XMLElement* GetSessionData() = 0;
    virtual void SetSchemaListener(void* listener) = 0;
};

enum XmlDecodeState : int32_t {
    XR_XML_PARSE_BEGIN = 0,
    XR_XML_PARSE_CONTINUE = 1,
    XR_XML_PARSE_ERROR = 2,
    XR_XML_PARSE_COMPLETE = 3,
};

enum XmlDecodeResult : int {
    XR_XML_ERROR = -1,
    XR_XML_SUCCESS = 0,
    XR_XML_INCOMPLETE = 1,
};

class XmlDecoder {
public:
    XmlDecoder();
    ~XmlDecoder();

    // Consumes `length` bytes, or fewer up to a NUL, and returns an XmlDecodeResult. What it cannot finish is kept for
    // the next call; what follows the root element is ignored.
    int Decode(const char* text, int length);
    // The same for the `length` bytes at `text`, which the caller owns and which must be followed by a NUL: they are
    // decoded in place, without a copy, so the texts given to the handler stay valid as long as `text` does.
    int DecodeInPlace(char* text, int length);
    // The same for a text that holds no NUL before the one after its `length` bytes, which is then not measured again.
    int decodeWholeInPlace(char* text, int length);
    // Raises the events of the start tag whose text lies between '<' and '>', cutting that text into pieces. Returns
    // 0, -1 on error, or 1 for a bare name, whose ProcessElement is left to the caller.
    int DecodeAttributes(char* tagText);

    // Drops the pending text and the name stack; no element can be opened until InitXmlDecoder.
    void ResetXmlDecoder();
    void InitXmlDecoder();

    // Opens an element by hand. The node, whose data is a copy of `name`, stays the decoder's. NULL on failure.
    BuddyLinkList* PushElement(const char* name);
    // Closes the innermost element by hand. The caller deletes the node and hands its data to FreeElement. NULL when
    // none is open.
    BuddyLinkList* PopElement();
    static void FreeElement(void* name);

    // Like `strtok_r`; only the first 32 delimiters count.
    static char* N_strtok(char* text, const char* delimiters, char** rest);
    // 0 for a well-formed attribute list, else -1.
    static int ValidateAttributeList(const char* text);
    // These three work in place.
    static void UnescapeXmlString(char* text, const char* entity, char c);
    static void UnescapeXml(char* text);
    static char* TrimSpaces(char* text);

    XmlDecodeState m_DecodeState = XR_XML_PARSE_BEGIN;
    XmlDecoderSchema* m_pSchema = nullptr;  // not owned

private:
    enum class Step { kGoOn, kPassedOver, kClosedElement, kSyntaxError, kBadEndTag };

    struct NodeDeleter {
        void operator()(BuddyLinkList* node) const;
    };
    using Node = std::unique_ptr<BuddyLinkList, NodeDeleter>;

    struct OpenElement {
        std::string_view name;  // in the text being decoded, in m_OpenNames, or in `node`
        Node node;              // only for an element opened by PushElement
    };

    // Each of these takes the text of one tag, with a NUL at `end`.
    // [text, textEnd) is the character data since the last start or end tag.
    Step decodeTag(char* text, char* textEnd, char* tag, char* end);
    // The two tags that make up most documents, found by the shortest way: a start tag that is a bare name, and the
    // end tag of the innermost element written without white space. `close` is their '>'.
    struct CommonTag {
        enum Kind { kNone, kBareStartTag, kInnermostEndTag } kind = kNone;
        char* close = nullptr;
    };
    CommonTag findCommonTag(char* open, const char* end) const;
    // Each of these takes the text of one tag, with a NUL at its '>'.
    Step openBareElement(std::span<char> name);
    Step openElement(std::span<const char> name);
    Step closeInnermost(char* text, char* textEnd, const char* tag);
    // All that closeInnermost does, for an element opened by PushElement or a text that may hold an entity.
    XML_OUT_OF_LINE Step closeInnermostFully(char* text, char* textEnd, const char* tag);
    Step endElement(const char* text, const char* tag);
    // Ends the text of an element at `textEnd` and decodes its entities.
    void cutElementText(char* text, char* textEnd);
    Step decodeStartTag(char* tag, char* end);
    Step decodeEndTag(char* text, char* textEnd, char* tag, char* end);
    int raiseStartEvents(std::span<char> name, char* end, bool selfClosing);
    // The name runs up to white space or the NUL at the end of the tag.
    static std::span<char> cutName(char* tag);
    static void logAttributeValidity(int validity);

    // What DecodeInPlace and decodeWholeInPlace do, measuring the text up to its first NUL unless `measured`.
    int decodeCallersText(char* text, int length, bool measured);
    // Whether the decoder can take more input, with the result to give when it cannot.
    bool refusesInput(int& result) const;
    // Decodes [content, end), which is m_Pending or the caller's text.
    int decodeText(char* content, char* end);
    // Ends decodeText after a tag whose step is kSyntaxError or kBadEndTag.
    int failDecoding(Step step);
    // Moves [begin, end) down to `gap`, if there is one, and returns where the moved text ends.
    static char* joinText(char* gap, char* begin, char* end);
    int keepForNextCall(const char* begin, const char* end);

    static Node makeNode(const char* name);
    bool pushName(std::string_view name);
    // pushName onto a full stack, which grows it: out of the way of the usual push, which then saves fewer registers.
    XML_OUT_OF_LINE void pushNameGrowing(std::string_view name);
    std::string_view innermostName() const;
    void popName();
    // Copies the names that still point into the text being decoded, before that text goes.
    void keepOpenNames();

    std::string m_Pending;
    // Where the texts of one call of decodeText hold an entity. Most texts between tags are short and hold none, and
    // one search that runs ahead to the next '&' answers for all of them, where a search of each would cost a call.
    // No '&' lies in [from, next) but the ones that decoding wrote into tags, which no text takes in; `next` is an '&'
    // or the end of the text, and NULL until the first search. Decoding that rewrites a text sets `from` past it.
    struct AmpersandSearch {
        char* from = nullptr;
        char* next = nullptr;
        char* end = nullptr;
    } m_Ampersands;
    // The names of the open elements point into the text while it is decoded, so that a tag costs no copy; those
    // that are open when a call ends stand end to end here.
    std::string m_OpenNames;
    // Room for the elements that are open in an ordinary document, so that the stack costs no allocation.
    static constexpr size_t kUsualDepth = 8;
    std::array<std::byte, kUsualDepth * sizeof(OpenElement) + 64> m_UsualDepth;
    std::pmr::monotonic_buffer_resource m_StackMemory{m_UsualDepth.data(), m_UsualDepth.size()};
    std::pmr::vector<OpenElement> m_OpenElements{&m_StackMemory};
    bool m_HasNameStack = true;
    // Whether logging is on, asked once for each call of decodeText, which a process does not change: a member that
    // the per-tag path reads costs less than the logger's own test.
    bool m_Logging = false;
};
