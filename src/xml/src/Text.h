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

// Whether `text`, which may be NULL, is `literal`. It compares byte by byte, so the usual mismatch in the first bytes
// costs no measuring of the text.
constexpr bool equals(const char* text, std::string_view literal) {
    if (text == nullptr) {
        return literal.empty();
    }
    for (const char c : literal) {
        if (*text++ != c) {
            return false;
        }
    }
    return *text == '\0';
}

// For a "%s" that may be given NULL.
inline const char* printable(const char* text) {
    return text != nullptr ? text : "(null)";
}

}  // namespace xml
