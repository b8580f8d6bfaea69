// Byte-level helpers of the XML library. They keep no state.
#pragma once

#include <string_view>

namespace xml {

constexpr bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// `text` must be NUL-terminated.
template <typename Char>
Char* skipSpaces(Char* text) {
    while (isSpace(*text)) {
        ++text;
    }
    return text;
}

// NULL reads as the empty text.
inline std::string_view view(const char* text) {
    return text != nullptr ? text : std::string_view();
}

// For a "%s" that may be given NULL.
inline const char* printable(const char* text) {
    return text != nullptr ? text : "(null)";
}

}  // namespace xml
