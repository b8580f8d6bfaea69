/*
 * Builds an XML document piece by piece in one buffer of fixed size, which xrInitXmlDoc allocates
 * and append alone fills. Names, prefixes and comments go in as given, while element data and
 * attribute values are escaped. A start tag can be left open for attributes to follow; mTagOpen
 * carries that from call to call, and xrXmlSetData writes the missing '>' before the data. What
 * does not fit is dropped and noted in mCut. xrResetHeader empties the document for reuse, and
 * xrDeInitXmlDoc also gives the buffer up.
 */
#include "xml/inc/xrXMLDocGenerator.h"

#include <algorithm>
#include <cstring>

#include "imsframework/ImsLog.h"
#include "xml/src/Text.h"

namespace {

constexpr int kSet = 1;

enum class Place { kContent, kAttribute };

std::string escape(std::string_view text, Place place) {
    std::string escaped;
    for (const char c : text) {
        // An '&' is escaped even where it already begins an entity, so "&lt;" becomes "&amp;lt;"
        // and reads back as the same text.
        if (c == '&') {
            escaped += "&amp;";
        } else if (c == '<') {
            escaped += "&lt;";
        } else if (c == '"' && place == Place::kAttribute) {
            escaped += "&quot;";
        } else if (c == '>') {
            // Our reader ends a tag at its first '>', even inside quotes, and "]]>" may not stand in text.
            escaped += "&gt;";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

}  // namespace

void XrXMLDocGenerator::xrInitXmlDoc() {
    if (mBuffer == nullptr) {
        // make_unique zeroes the array, and append stops at kMaxLength, so the extra byte keeps
        // the text terminated at all times. A second call keeps the document as it is.
        mBuffer = std::make_unique<char[]>(kMaxLength + 1);
    }
}

void XrXMLDocGenerator::xrDeInitXmlDoc() {
    *this = XrXMLDocGenerator();
}

void XrXMLDocGenerator::xrAddHeader(const char* version, const char* encoding) {
    // An XML declaration may stand only at the very start, so a call after other output is
    // ignored.
    if (mBuffer != nullptr && mLength == 0) {
        append({"<?xml version=\"", version != nullptr ? version : "1.0", "\" encoding=\"",
                encoding != nullptr ? encoding : "ISO-8859-15", "\"?>"});
    }
}

void XrXMLDocGenerator::xrResetHeader() {
    // append writes no NUL, so a shorter document would run on into the old one without this. Only
    // the first mLength bytes were ever written; the others are still zero. Without a buffer
    // mLength is 0 and nothing is touched.
    std::fill_n(mBuffer.get(), mLength, '\0');
    mLength = 0;
    mCut = false;
    mTagOpen = false;
    mPrefix.reset();
}

void XrXMLDocGenerator::xrAddComment(const char* text) {
    if (canWrite(text)) {
        append({"\n<!--", text, " -->"});
    }
}

void XrXMLDocGenerator::xrXmlSetData(const char* text) {
    if (mBuffer != nullptr) {
        finishOpenTag();
        // Null data becomes a single space, while an empty string adds nothing; both end a start
        // tag that was left open.
        append({text != nullptr ? escape(text, Place::kContent) : " "});
    }
}

void XrXMLDocGenerator::xrSetXmlNamespace(const char* prefix) {
    if (canWrite(prefix)) {
        mPrefix = prefix;
    } else {
        mPrefix.reset();
    }
}

void XrXMLDocGenerator::xrStartElement(const char* name, int keepOpen) {
    startTag("\n<", name, keepOpen);
}

void XrXMLDocGenerator::xrStartElementWithoutNL(const char* name, int keepOpen) {
    startTag("<", name, keepOpen);
}

void XrXMLDocGenerator::xrStartElementSelfEnding(const char* name) {
    if (canWrite(name)) {
        appendTag("\n<", currentPrefix(), name, "/>");
    }
}

void XrXMLDocGenerator::xrStartElementNs(const char* name, const char* prefix, const char* nameSpace, int keepOpen) {
    if (!canWrite(name)) {
        return;
    }
    // The new element is a child of the one whose tag is still open, so that tag must get its '>'
    // first.
    finishOpenTag();
    // Without a complete declaration the element is written with the prefix in force, like any
    // other.
    if (prefix == nullptr || nameSpace == nullptr) {
        xrStartElement(name, keepOpen);
        return;
    }
    mTagOpen = keepOpen == kSet;
    // Prefix "p", name "a" and namespace "urn:x" give <p:a xmlns:p="urn:x"> when the tag is closed
    // here. When it stays open, a space stands in place of the '>' because xrStartAttribute may
    // write a name with no space before it.
    append({"\n<", prefix, ":", name, " xmlns:", prefix, "=\"", nameSpace, "\"", mTagOpen ? " " : ">"});
}

void XrXMLDocGenerator::xrEndXmlElement(const char* name) {
    if (canWrite(name)) {
        appendTag("</", currentPrefix(), name, ">");
        mTagOpen = false;
    }
}

void XrXMLDocGenerator::xrEndXmlElementNs(const char* name, const char* prefix) {
    if (canWrite(name)) {
        // A prefix given here wins over the one in force.
        appendTag("\n</", prefix != nullptr ? prefix : currentPrefix(), name, ">");
        mTagOpen = false;
    }
}

void XrXMLDocGenerator::xrAddNameSpacePrefixToXml(const char* name, const char* value, const char* prefix, int selfEnd,
                                                  int close) {
    // mTagOpen is not asked here, unlike in the other attribute methods, so the caller answers for
    // the place.
    if (canWrite(name)) {
        append({" ", name, prefix != nullptr ? ":" : "", xml::view(prefix)});
        appendValue(value, selfEnd, close, " ");
    }
}

void XrXMLDocGenerator::xrStartAttributeNs(const char* name, const char* value, const char* prefix, int selfEnd,
                                           int close) {
    if (prefix == nullptr) {
        // The 0 leaves the attribute without a prefix even while one is in force for elements.
        xrStartAttribute(name, value, 0, selfEnd, close);
    } else if (canWrite(name) && mTagOpen) {
        append({" ", prefix, ":", name});
        appendValue(value, selfEnd, close, " ");
    }
}

void XrXMLDocGenerator::xrStartAttribute(const char* name, const char* value, int usePrefix, int selfEnd, int close) {
    if (!canWrite(name) || !mTagOpen) {
        return;
    }
    if (usePrefix == kSet && mPrefix) {
        // An empty prefix leaves out the colon, so that only the separating space comes before the
        // name.
        append({" ", *mPrefix, mPrefix->empty() ? "" : ":"});
    }
    append({name});
    appendValue(value, selfEnd, close, "");
}

char* XrXMLDocGenerator::escapeString(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    // The copy comes from strdup, so the caller must release it with free. Quotes are escaped too,
    // which lets the text stand inside an attribute value.
    char* copy = strdup(escape(text, Place::kAttribute).c_str());
    if (copy == nullptr) {
        IMS_LOG(kDetail, "XrXMLDocGenerator :: escapeString malloc failed");
    }
    return copy;
}

char* XrXMLDocGenerator::xrGetXmlDoc() {
    // The buffer stays the generator's own: later calls change it and xrDeInitXmlDoc frees it.
    // Null before xrInitXmlDoc.
    return mBuffer.get();
}

void XrXMLDocGenerator::append(std::initializer_list<std::string_view> pieces) {
    for (const std::string_view piece : pieces) {
        // With 3 bytes left, "</abc" is stored as "</a" and sets mCut, and nothing more fits after
        // it. The cut may fall within a tag or an entity.
        const size_t copied = piece.copy(mBuffer.get() + mLength, kMaxLength - mLength);
        mLength += copied;
        mCut = mCut || copied < piece.size();
    }
}

void XrXMLDocGenerator::appendTag(std::string_view opening, const char* prefix, const char* name,
                                  std::string_view closing) {
    append({opening, xml::view(prefix), prefix != nullptr ? ":" : "", name, closing});
}

void XrXMLDocGenerator::appendValue(const char* value, int selfEnd, int close, std::string_view otherwise) {
    // selfEnd wins when both flags are set.
    const std::string_view ending = selfEnd == kSet ? "/>" : close == kSet ? ">" : otherwise;
    append({"=\"", escape(xml::view(value), Place::kAttribute), "\"", ending});
}

void XrXMLDocGenerator::startTag(std::string_view opening, const char* name, int keepOpen) {
    if (canWrite(name)) {
        mTagOpen = keepOpen == kSet;
        appendTag(opening, currentPrefix(), name, mTagOpen ? " " : ">");
    }
}

void XrXMLDocGenerator::finishOpenTag() {
    if (mTagOpen) {
        append({">"});
        mTagOpen = false;
    }
}
