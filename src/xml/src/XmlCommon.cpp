/*
 * Small helpers for C strings that search or trim the caller's buffer in place, without
 * allocating; each accepts null.
 */
#include "xml/inc/XmlCommon.h"

#include <cstring>

#include "xml/src/Text.h"

namespace {

void dropLastIf(char* text, char unwanted) {
    if (text != nullptr && std::string_view(text).ends_with(unwanted)) {
        text[std::strlen(text) - 1] = '\0';
    }
}

}  // namespace

char* XmlCommon::LocateBeginElement(char* text) {
    return text != nullptr ? std::strchr(text, '<') : nullptr;
}

char* XmlCommon::LocateEndElement(char* text) {
    return text != nullptr ? std::strchr(text, '>') : nullptr;
}

// The result may point one past the start of the buffer, so a caller that frees the buffer must
// keep the original pointer. A lone quote gives an empty text.
char* XmlCommon::RemoveQuotes(char* text) {
    if (text != nullptr && *text == '"') {
        ++text;
    }
    dropLastIf(text, '"');
    return text;
}

char* XmlCommon::SkipSpaces(char* text) {
    return text != nullptr ? xml::skipSpaces(text) : nullptr;
}

void XmlCommon::TrimRightSingle(char* text) {
    dropLastIf(text, ' ');
}

int XmlCommon::IsEmailFormat(const char* text) {
    return text != nullptr && std::strstr(text, "aor=") == nullptr && std::strchr(text, '@') != nullptr ? 1 : 0;
}
