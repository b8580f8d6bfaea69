#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Builds the text of one document piece by piece in a fixed buffer that it owns. Until xrInitXmlDoc has made the
// buffer every operation does nothing, and so does one that is given a NULL name. A flag argument is set when it is 1.
// For one thread.
class XrXMLDocGenerator {
public:
    static constexpr size_t kMaxLength = 32767;

    void xrInitXmlDoc();
    void xrDeInitXmlDoc();

    // Writes the declaration, into an empty document only. The defaults for NULL are 1.0 and ISO-8859-15.
    void xrAddHeader(const char* version, const char* encoding);
    // Empties the document and clears the prefix.
    void xrResetHeader();
    void xrAddComment(const char* text);
    // Ends a start tag that was kept open and writes the escaped text; a blank for NULL.
    void xrXmlSetData(const char* text);
    // Sets the prefix of the tags that follow; NULL clears it.
    void xrSetXmlNamespace(const char* prefix);

    // With `keepOpen` the tag waits for attributes.
    void xrStartElement(const char* name, int keepOpen);
    void xrStartElementWithoutNL(const char* name, int keepOpen);
    void xrStartElementSelfEnding(const char* name);
    // Declares `prefix` on the element itself.
    void xrStartElementNs(const char* name, const char* prefix, const char* nameSpace, int keepOpen);
    void xrEndXmlElement(const char* name);
    void xrEndXmlElementNs(const char* name, const char* prefix);

    // Attributes. `selfEnd` ends the tag with "/>" and `close` with ">", yet it still counts as open: follow it with a
    // tag, not with text. The first writes name:prefix, as a namespace declaration needs; the others prefix:name.
    void xrAddNameSpacePrefixToXml(const char* name, const char* value, const char* prefix, int selfEnd, int close);
    void xrStartAttributeNs(const char* name, const char* value, const char* prefix, int selfEnd, int close);
    void xrStartAttribute(const char* name, const char* value, int usePrefix, int selfEnd, int close);

    // A copy fit for a double-quoted attribute value, with '&', '<', '>' and '"' escaped, which the caller frees; NULL
    // for NULL.
    static char* escapeString(const char* text);

    char* xrGetXmlDoc();
    // Whether anything was dropped because the document reached kMaxLength.
    bool wasCut() const { return mCut; }

private:
    bool canWrite(const char* name) const { return mBuffer != nullptr && name != nullptr; }
    void append(std::initializer_list<std::string_view> pieces);
    void appendTag(std::string_view opening, const char* prefix, const char* name, std::string_view closing);
    void appendValue(const char* value, int selfEnd, int close, std::string_view otherwise);
    void startTag(std::string_view opening, const char* name, int keepOpen);
    void finishOpenTag();
    const char* currentPrefix() const { return mPrefix ? mPrefix->c_str() : nullptr; }

    std::unique_ptr<char[]> mBuffer;  // zero from mLength on
    size_t mLength = 0;
    bool mCut = false;
    bool mTagOpen = false;
    std::optional<std::string> mPrefix;
};
