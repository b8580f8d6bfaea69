// Byte-level helpers of the XML library. They keep no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Whether the `size` bytes at `a` and at `b` are the same. For the short texts of names it costs less than a call of
// `memcmp`: it compares them a word at a time, the last word overlapping the one before, and reads nothing beyond them.
inline bool sameBytes(const char* a, const char* b, size_t size) {
    const auto same = [a, b]<typename Word>(Word, size_t offset) {
        Word first;
        Word second;
        std::memcpy(&first, a + offset, sizeof first);
        std::memcpy(&second, b + offset, sizeof second);
        return first == second;
    };
    if (size >= sizeof(uint64_t)) {
        for (size_t offset = 0; offset + sizeof(uint64_t) < size; offset += sizeof(uint64_t)) {
            if (!same(uint64_t{}, offset)) {
                return false;
            }
        }
        return same(uint64_t{}, size - sizeof(uint64_t));
    }
    if (size >= sizeof(uint32_t)) {
        return same(uint32_t{}, 0) && same(uint32_t{}, size - sizeof(uint32_t));
    }
    for (size_t i = 0; i < size; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

// For a "%s" that may be given NULL.
inline const char* printable(const char* text) {
    return text != nullptr ? text : "(null)";
}

}  // namespace xml
