// Reading separated fields from untrusted text.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

// Takes the text before the next `separator`, or all of it, off the front of `rest`. The separator goes too.
inline std::string_view takeField(std::string_view& rest, char separator) {
    const std::string_view field = rest.substr(0, rest.find(separator));
    rest.remove_prefix(std::min(field.size() + 1, rest.size()));
    return field;
}

// As much of `text` as a reader of C strings would see.
inline std::string upToNul(std::string_view text) {
    return std::string(takeField(text, '\0'));
}

// Like `atoi`, but a number beyond the range of an int gives the nearest one within it.
inline int leadingDecimal(const std::string& text) {
    constexpr int kDecimal = 10;
    return static_cast<int>(std::clamp<long long>(std::strtoll(text.c_str(), nullptr, kDecimal),
                                                  std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
