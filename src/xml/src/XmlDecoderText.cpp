// The tokenizer's in-place text functions.
#include <cstring>
#include <span>

#include "imsframework/ImsLog.h"
#include "xml/inc/XmlDecoder.h"
#include "xml/src/Text.h"

namespace {

constexpr size_t kMaxDelimiters = 32;

// The reference as the text spells it, from '&' to ';', and the character that takes its place.
struct Entity {
    std::string_view text;
    char character;
};

constexpr Entity kPredefinedEntities[] = {
    {"&quot;", '"'}, {"&gt;", '>'}, {"&lt;", '<'}, {"&apos;", '\''}, {"&amp;", '&'},
};

// One pass that never reads what it wrote, so "&amp;lt;" becomes "&lt;".
void replaceEntities(char* text, std::span<const Entity> entities) {
    // Null text is left alone, so callers need no test of their own.
    if (text == nullptr) {
        return;
    }
    // A match takes at least one character off `rest` and writes exactly one, so the write
    // position never overtakes the reading and the text can shrink in place.
    for (std::string_view rest = text; !rest.empty(); ++text) {
        // Without a match one character is copied as it stands, so an unknown reference such as
        // "&#65;" stays in the text.
        Entity next{rest.substr(0, 1), rest.front()};
        for (const Entity& entity : entities) {
            if (rest.front() == entity.text.front() && rest.starts_with(entity.text)) {
                next = entity;
                break;
            }
        }
        *text = next.character;
        rest.remove_prefix(next.text.size());
    }
    *text = '\0';
}

}  // namespace

void XmlDecoder::UnescapeXmlString(char* text, const char* entity, char c) {
    const Entity only{xml::view(entity), c};
    // An empty entity has no first character to compare, and removing it would never shorten
    // `rest`.
    if (!only.text.empty()) {
        replaceEntities(text, {&only, 1});
    }
}

void XmlDecoder::UnescapeXml(char* text) {
    replaceEntities(text, kPredefinedEntities);
}

char* XmlDecoder::N_strtok(char* text, const char* delimiters, char** rest) {
    if (text == nullptr || delimiters == nullptr || rest == nullptr) {
        IMS_LOG(kDetail, "XmlDecoder::N_strtok incomming params are null");
        return nullptr;
    }
    // Of a longer delimiter list only the first 32 characters count.
    const std::string counted(delimiters, strnlen(delimiters, kMaxDelimiters));
    // With "," as delimiter, ",,a,b" gives "a" and leaves `*rest` at "b". After the last token
    // `*rest` is the closing NUL, so the next call returns null.
    char* token = text + std::strspn(text, counted.c_str());
    char* end = token + std::strcspn(token, counted.c_str());
    *rest = *end != '\0' ? end + 1 : end;
    *end = '\0';
    return token != end ? token : nullptr;
}

char* XmlDecoder::TrimSpaces(char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    text = xml::skipSpaces(text);
    char* end = text + std::strlen(text);
    while (end != text && xml::isSpace(end[-1])) {
        --end;
    }
    *end = '\0';
    // This may point past the start of the argument, so it is not the pointer to free.
    return text;
}
