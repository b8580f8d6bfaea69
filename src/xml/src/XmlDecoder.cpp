// The tokenizer cuts the text that it decodes into the texts that the handler sees, by writing NULs over the
// delimiters: the caller's own text when it is decoded in place, or else a copy of the input that the decoder keeps.
#include "xml/inc/XmlDecoder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "imsframework/ImsLog.h"
#include "xml/src/Text.h"

namespace {

// The results of DecodeAttributes.
enum StartTagResult : int { kBadTag = -1, kEventsRaised = 0, kBareName = 1 };

char* find(char* begin, const char* end, char wanted) {
    return static_cast<char*>(std::memchr(begin, wanted, end - begin));
}

constexpr bool endsAttributeName(char c) {
    // The first test settles every letter.
    return static_cast<unsigned char>(c) <= '=' && (c == '=' || c == '"' || c == '\'' || c == '\0' || xml::isSpace(c));
}

template <typename Char>
struct Attribute {
    Char* name;
    Char* nameEnd;
    Char* value;
    Char* valueEnd;  // the closing quote
};

// Reads name="value" or name='value', with white space allowed around the '='.
template <typename Char>
std::optional<Attribute<Char>> scanAttribute(Char* name) {
    Char* nameEnd = name;
    while (!endsAttributeName(*nameEnd)) {
        ++nameEnd;
    }
    Char* equals = xml::skipSpaces(nameEnd);
    if (nameEnd == name || *equals != '=') {
        return std::nullopt;
    }
    Char* quote = xml::skipSpaces(equals + 1);
    Char* closingQuote = *quote == '"' || *quote == '\'' ? std::strchr(quote + 1, *quote) : nullptr;
    if (closingQuote == nullptr) {
        return std::nullopt;
    }
    return Attribute<Char>{name, nameEnd, quote + 1, closingQuote};
}

// Visits the attributes in order. False when it met something else.
template <typename Char, typename Visit>
bool forEachAttribute(Char* list, Visit visit) {
    for (list = xml::skipSpaces(list); *list != '\0'; list = xml::skipSpaces(list)) {
        const auto attribute = scanAttribute(list);
        if (!attribute) {
            return false;
        }
        visit(*attribute);
        list = attribute->valueEnd + 1;
    }
    return true;
}

// The attributes of one start tag, found while its list is checked, so that they are raised without a second scan once
// all of it has proved valid. Those beyond the first few are found again then.
struct FoundAttributes {
    std::array<Attribute<char>, 8> first;
    size_t count = 0;
};

// False when `list` is no well-formed attribute list.
bool findAttributes(char* list, FoundAttributes& found) {
    return forEachAttribute(list, [&found](const Attribute<char>& attribute) {
        if (found.count < found.first.size()) {
            found.first[found.count] = attribute;
        }
        ++found.count;
    });
}

template <typename Visit>
void forEachFound(const FoundAttributes& found, Visit visit) {
    const size_t first = std::min(found.count, found.first.size());
    for (size_t i = 0; i < first; ++i) {
        visit(found.first[i]);
    }
    if (found.count > first) {
        // Raising an attribute changes nothing beyond its closing quote.
        forEachAttribute(found.first.back().valueEnd + 1, visit);
    }
}

constexpr bool endsName(char c) {
    // The first test settles every letter.
    return static_cast<unsigned char>(c) <= ' ' && (c == '\0' || xml::isSpace(c));
}

// A name that begins here can be read by the shortest way: no white space, no end tag, comment or instruction.
constexpr bool startsName(char c) {
    return static_cast<unsigned char>(c) > ' ' && c != '/' && c != '?' && c != '!' && c != '>';
}

// The characters that end a name that may be all of a start tag, besides the NUL that ends the text. `strcspn` finds
// the first of them many bytes at a time, where a loop would test each byte of the name.
constexpr const char* kEndsBareName = "> /\t\n\r";

// Ends the text at `end` and decodes its entities.
void cutText(char* text, char* end) {
    *end = '\0';
    if (char* entity = text != end ? find(text, end, '&') : nullptr) {
        XmlDecoder::UnescapeXml(entity);
    }
}

}  // namespace

XmlDecoder::XmlDecoder() {
    m_OpenElements.reserve(kUsualDepth);
}

XmlDecoder::~XmlDecoder() = default;

int XmlDecoder::Decode(const char* text, int length) {
    IMS_LOG(kDetail, "XmlDecoder::n_count = %d", length);
    if (text == nullptr || length <= 0) {
        IMS_LOG(kDetail, "XmlDecoder::Decode n_strXML is null");
        return XR_XML_ERROR;
    }
    if (int result = XR_XML_ERROR; refusesInput(result)) {
        return result;
    }
    m_Pending.append(text, strnlen(text, length));
    return decodeText(m_Pending.data(), m_Pending.data() + m_Pending.size());
}

int XmlDecoder::DecodeInPlace(char* text, int length) {
    return decodeCallersText(text, length, false);
}

int XmlDecoder::decodeWholeInPlace(char* text, int length) {
    return decodeCallersText(text, length, true);
}

int XmlDecoder::decodeCallersText(char* text, int length, bool measured) {
    IMS_LOG(kDetail, "XmlDecoder::n_count = %d", length);
    if (text == nullptr || length <= 0) {
        IMS_LOG(kDetail, "XmlDecoder::Decode n_strXML is null");
        return XR_XML_ERROR;
    }
    if (int result = XR_XML_ERROR; refusesInput(result)) {
        return result;
    }
    const size_t size = measured ? static_cast<size_t>(length) : strnlen(text, length);
    if (!m_Pending.empty()) {
        // What the last call left must come first.
        m_Pending.append(text, size);
        return decodeText(m_Pending.data(), m_Pending.data() + m_Pending.size());
    }
    return decodeText(text, text + size);
}

bool XmlDecoder::refusesInput(int& result) const {
    if (m_DecodeState == XR_XML_PARSE_ERROR) {
        result = XR_XML_ERROR;
        return true;
    }
    if (m_DecodeState == XR_XML_PARSE_COMPLETE) {
        IMS_LOG(kDetail, "XmlDecoder::Decode m_DecodeState = XR_XML_PARSE_COMPLETE ret XR_XML_SUCCESS");
        result = XR_XML_SUCCESS;
        return true;
    }
    return false;
}

int XmlDecoder::decodeText(char* content, char* const end) {
    // The text of the innermost element begins at `text`. Once a comment or a processing instruction has cut it,
    // `gap` is where the text before them ends, and each later piece is moved down to it.
    char* text = content;
    char* gap = nullptr;
    m_Ampersands = {content, nullptr, end};
    m_Logging = ImsLog::isEnabled();
    for (;;) {
        char* open = *content == '<' ? content : find(content, end, '<');
        if (open == nullptr) {
            IMS_LOG(kDetail, "<XML Decoder>:XR_XML_PARSE_CONTINUE ret:XR_XML_INCOMPLETE");
            return keepForNextCall(text, joinText(gap, content, end));
        }
        const CommonTag common = findCommonTag(open, end);
        char* close = common.close != nullptr ? common.close : find(open, end, '>');
        if (close == nullptr) {
            IMS_LOG(kDetail, "<XML Decoder>:XR_XML_PARSE_CONTINUE ret:XR_XML_INCOMPLETE ");
            return keepForNextCall(text, joinText(gap, content, end));
        }
        *close = '\0';
        if (gap != nullptr) {
            // The move rewrites what lies before the tag.
            m_Ampersands.from = open;
        }
        char* textEnd = joinText(gap, content, open);
        gap = nullptr;
        Step step = Step::kGoOn;
        switch (common.kind) {
            case CommonTag::kBareStartTag:
                step = openBareElement({open + 1, close});
                break;
            case CommonTag::kInnermostEndTag:
                step = closeInnermost(text, textEnd, open + 1);
                break;
            case CommonTag::kNone:
                step = decodeTag(text, textEnd, open + 1, close);
                break;
        }
        // The steps of nearly every tag are tested first, and the failures end the call in a routine of their own.
        if (step == Step::kClosedElement) {
            if (m_OpenElements.empty()) {
                m_DecodeState = XR_XML_PARSE_COMPLETE;
                IMS_LOG(kDetail, "<XML Decoder>:Decoder Success");
                return XR_XML_SUCCESS;
            }
        } else if (step == Step::kPassedOver) {
            gap = textEnd;
        } else if (step != Step::kGoOn) {
            return failDecoding(step);
        }
        content = close + 1;
        if (gap == nullptr) {
            text = content;
        }
    }
}

int XmlDecoder::failDecoding(Step step) {
    if (step == Step::kSyntaxError) {
        m_DecodeState = XR_XML_PARSE_ERROR;
        ResetXmlDecoder();
    } else {
        keepOpenNames();
        m_Pending.clear();  // it is cut into pieces and must not be scanned again
    }
    return XR_XML_ERROR;
}

char* XmlDecoder::joinText(char* gap, char* begin, char* end) {
    if (gap == nullptr) {
        return end;
    }
    std::memmove(gap, begin, end - begin);
    return gap + (end - begin);
}

int XmlDecoder::keepForNextCall(const char* begin, const char* end) {
    keepOpenNames();
    if (m_Pending.empty()) {
        m_Pending.assign(begin, end);  // from the caller's text
    } else {
        m_Pending.resize(end - m_Pending.data());
        m_Pending.erase(0, begin - m_Pending.data());
    }
    m_DecodeState = XR_XML_PARSE_CONTINUE;
    return XR_XML_INCOMPLETE;
}

XmlDecoder::CommonTag XmlDecoder::findCommonTag(char* open, const char* end) const {
    char* const tag = open + 1;
    if (*tag == '/') {
        // A name that was pushed by hand may hold a '>', before which the tag would end.
        if (m_OpenElements.empty() || m_OpenElements.back().node != nullptr) {
            return {};
        }
        const std::string_view expected = innermostName();
        char* const name = tag + 1;
        if (static_cast<size_t>(end - name) <= expected.size() || name[expected.size()] != '>' ||
            !xml::sameBytes(name, expected.data(), expected.size())) {
            return {};
        }
        return {CommonTag::kInnermostEndTag, name + expected.size()};
    }
    if (!startsName(*tag)) {
        return {};
    }
    char* const close = tag + std::strcspn(tag, kEndsBareName);
    return *close == '>' ? CommonTag{CommonTag::kBareStartTag, close} : CommonTag{};
}

XmlDecoder::Step XmlDecoder::openBareElement(std::span<char> name) {
    if (m_pSchema != nullptr) {
        m_pSchema->ProcessElement(name.data(), nullptr);
    }
    if (m_Logging) {
        logAttributeValidity(0);
    }
    if (m_pSchema != nullptr) {
        m_pSchema->ProcessState(name.data());
    }
    return openElement(name);
}

XmlDecoder::Step XmlDecoder::decodeTag(char* text, char* textEnd, char* tag, char* end) {
    constexpr std::string_view kCommentStart = "!--";
    const std::string_view tagText(tag, end - tag);
    if (tagText.starts_with('/')) {
        return decodeEndTag(text, textEnd, tag, end);
    }
    if (tagText.starts_with('?')) {
        return tagText.ends_with('?') ? Step::kPassedOver : Step::kSyntaxError;
    }
    if (tagText.starts_with(kCommentStart)) {
        return tagText.substr(kCommentStart.size()).ends_with("--") ? Step::kPassedOver : Step::kSyntaxError;
    }
    return decodeStartTag(tag, end);
}

XmlDecoder::Step XmlDecoder::decodeStartTag(char* tag, char* end) {
    const bool selfClosing = end != tag && end[-1] == '/';
    if (selfClosing) {
        *--end = '\0';
    }
    const std::span<char> name = cutName(tag);
    const int result = raiseStartEvents(name, end, selfClosing);
    if (result == kBadTag) {
        IMS_LOG_TEXT(kDetail, selfClosing
                                  ? "<XML Decoder>:Decoder Failed in DecodeAttributes and ret:XR_XML_PARSE_ERROR"
                                  : "<XML Decoder>:Decoder Failed in DecodeAttributes");
        return Step::kSyntaxError;
    }
    if (m_pSchema != nullptr) {
        if (result == kBareName) {
            m_pSchema->ProcessElement(name.data(), nullptr);
            logAttributeValidity(0);
        }
        m_pSchema->ProcessState(name.data());
        if (selfClosing) {
            // At least the '<' stands before the name, which leaves room to spell the end tag.
            char* endTag = name.data() - 1;
            *endTag = '/';
            m_pSchema->ProcessElement(endTag, "");
        }
    }
    return selfClosing ? Step::kClosedElement : openElement(name);
}

XmlDecoder::Step XmlDecoder::openElement(std::span<const char> name) {
    if (!pushName({name.data(), name.size()})) {
        IMS_LOG(kDetail, "<XML Decoder>:Decoder Failed as stack is not empty at end, reason: XR_XML_PARSE_ERROR");
        return Step::kSyntaxError;
    }
    return Step::kGoOn;
}

XmlDecoder::Step XmlDecoder::decodeEndTag(char* text, char* textEnd, char* tag, char* end) {
    if (m_OpenElements.empty()) {
        IMS_LOG(kDetail, "<XML Decoder>:stack is empty when decodeBegin is not");
        return Step::kBadEndTag;
    }
    // XML allows white space between the name and the '>'.
    while (end != tag + 1 && xml::isSpace(end[-1])) {
        *--end = '\0';
    }
    if (innermostName() != std::string_view(tag + 1, end - tag - 1)) {
        IMS_LOG(kDetail, "<XML Decoder>:stack mismatch happened when stored value is \"%s\" and ret:XR_XML_ERROR",
                std::string(innermostName()).c_str());
        popName();
        return Step::kBadEndTag;
    }
    return closeInnermost(text, textEnd, tag);
}

XmlDecoder::Step XmlDecoder::closeInnermost(char* text, char* textEnd, const char* tag) {
    // Most elements were opened by the tokenizer and close with a text that the last search ahead has shown to hold
    // no entity: their way holds no call but the handler's, and saves no more registers than that call needs.
    const AmpersandSearch& search = m_Ampersands;
    if (m_OpenElements.back().node != nullptr || text < search.from || search.next == nullptr ||
        search.next < textEnd) {
        return closeInnermostFully(text, textEnd, tag);
    }
    m_OpenElements.pop_back();
    *textEnd = '\0';
    return endElement(text, tag);
}

XmlDecoder::Step XmlDecoder::closeInnermostFully(char* text, char* textEnd, const char* tag) {
    popName();
    cutElementText(text, textEnd);
    return endElement(text, tag);
}

XmlDecoder::Step XmlDecoder::endElement(const char* text, const char* tag) {
    if (m_pSchema != nullptr && m_pSchema->ProcessElement(tag, text) != 0) {
        IMS_LOG(kDetail, "<XML Decoder>:ProcessElement(pStrEndElement, start) failed when pStrEndElement=\"%s\"", tag);
        return Step::kBadEndTag;
    }
    return Step::kClosedElement;
}

void XmlDecoder::cutElementText(char* text, char* textEnd) {
    AmpersandSearch& search = m_Ampersands;
    if (text < search.from) {
        // A text put together from pieces that were moved, which the search ahead did not see as they are now.
        cutText(text, textEnd);
        return;
    }
    *textEnd = '\0';
    if (search.next == nullptr || search.next < text) {
        char* found = find(text, search.end, '&');
        search.from = text;
        search.next = found != nullptr ? found : search.end;
    }
    if (search.next < textEnd) {
        UnescapeXml(search.next);
        search.from = textEnd;
    }
}

int XmlDecoder::DecodeAttributes(char* tagText) {
    if (tagText == nullptr) {
        IMS_LOG(kDetail, "XmlDecoder::DecodeAttributes n_strAttrList is null");
        return kBadTag;
    }
    char* end = tagText + std::strlen(tagText);
    const int result = raiseStartEvents(cutName(tagText), end, false);
    if (result == kBareName) {
        logAttributeValidity(0);
    }
    return result;
}

std::span<char> XmlDecoder::cutName(char* tag) {
    char* name = xml::skipSpaces(tag);
    char* nameEnd = name;
    while (!endsName(*nameEnd)) {
        ++nameEnd;
    }
    *nameEnd = '\0';
    return {name, nameEnd};
}

int XmlDecoder::raiseStartEvents(std::span<char> name, char* end, bool selfClosing) {
    if (name.empty()) {
        m_DecodeState = XR_XML_PARSE_ERROR;
        return kBadTag;
    }
    char* nameEnd = name.data() + name.size();
    char* attributes = nameEnd == end ? end : nameEnd + 1;
    const bool bare =
        !selfClosing && std::string_view(attributes, end - attributes).find_first_not_of('=') == std::string_view::npos;
    if (m_pSchema != nullptr && !bare) {
        m_pSchema->ProcessElement(name.data(), nullptr);
    }

    FoundAttributes found;
    const int validity = attributes == end || findAttributes(attributes, found) ? 0 : -1;
    // A bare name reaches the handler after this check, and the caller logs it then, so that the line follows the
    // element's own event.
    if (validity != 0 || !bare || m_pSchema == nullptr) {
        logAttributeValidity(validity);
    }
    if (validity != 0) {
        IMS_LOG(kDetail, "XmlDecoder:: DecodeAttributes - Attribute list invalid");
        return kBadTag;
    }
    if (m_pSchema == nullptr) {
        return kEventsRaised;
    }
    forEachFound(found, [&](const Attribute<char>& attribute) {
        *attribute.nameEnd = '\0';
        cutText(attribute.value, attribute.valueEnd);
        m_pSchema->ProcessAttribute(name.data(), attribute.name, attribute.value);
    });
    return bare ? kBareName : kEventsRaised;
}

void XmlDecoder::logAttributeValidity(int validity) {
    IMS_LOG(kDetail, "XmlDecoder:: DecodeAttributes %d", validity);
}

int XmlDecoder::ValidateAttributeList(const char* text) {
    return text != nullptr && forEachAttribute(text, [](const Attribute<const char>&) {}) ? 0 : -1;
}

void XmlDecoder::ResetXmlDecoder() {
    m_Pending = std::string();
    m_OpenElements.clear();
    m_OpenNames.clear();
    m_HasNameStack = false;
}

void XmlDecoder::InitXmlDecoder() {
    m_Pending.clear();
    m_HasNameStack = true;
    m_DecodeState = XR_XML_PARSE_BEGIN;
}

inline bool XmlDecoder::pushName(std::string_view name) {
    if (!m_HasNameStack) {
        return false;
    }
    if (m_OpenElements.size() == m_OpenElements.capacity()) {
        pushNameGrowing(name);
    } else {
        // Built in place: a pair put together on the stack and copied would stall on the copy.
        m_OpenElements.emplace_back().name = name;
    }
    return true;
}

void XmlDecoder::pushNameGrowing(std::string_view name) {
    m_OpenElements.emplace_back().name = name;
}

std::string_view XmlDecoder::innermostName() const {
    return m_OpenElements.back().name;
}

void XmlDecoder::popName() {
    m_OpenElements.pop_back();
}

void XmlDecoder::keepOpenNames() {
    std::string kept;
    for (const OpenElement& open : m_OpenElements) {
        kept += open.node == nullptr ? open.name : std::string_view();
    }
    m_OpenNames = std::move(kept);
    size_t offset = 0;
    for (OpenElement& open : m_OpenElements) {
        if (open.node == nullptr) {
            open.name = std::string_view(m_OpenNames).substr(offset, open.name.size());
            offset += open.name.size();
        }
    }
}

XmlDecoder::Node XmlDecoder::makeNode(const char* name) {
    Node node(new BuddyLinkList{name != nullptr ? strdup(name) : nullptr, nullptr});
    if (name != nullptr && node->mData == nullptr) {
        IMS_LOG(kDetail, "XmlDecoder::PushElement | xrHoxStrdup failed");
        return nullptr;
    }
    return node;
}

void XmlDecoder::NodeDeleter::operator()(BuddyLinkList* node) const {
    FreeElement(node->mData);
    delete node;
}

BuddyLinkList* XmlDecoder::PushElement(const char* name) {
    Node node = makeNode(name);
    // The name is the node's copy.
    if (node == nullptr || !pushName(xml::view(static_cast<const char*>(node->mData)))) {
        return nullptr;
    }
    m_OpenElements.back().node = std::move(node);
    return m_OpenElements.back().node.get();
}

BuddyLinkList* XmlDecoder::PopElement() {
    if (m_OpenElements.empty()) {
        return nullptr;
    }
    Node node = std::move(m_OpenElements.back().node);
    if (node == nullptr) {
        node = makeNode(std::string(innermostName()).c_str());
    }
    popName();
    return node.release();
}

void XmlDecoder::FreeElement(void* name) {
    std::free(name);
}
