// Reading a text from the front through a view. The results point into the text they were given.
#pragma once

#include <algorithm>
#include <optional>
#include <string_view>

namespace sip_utility {

inline constexpr std::string_view kCrlf = "\r\n";

// Removes the first `length` bytes of `text`, or as many as it has, and returns them.
inline std::string_view take(std::string_view& text, size_t length) {
    const std::string_view front = text.substr(0, length);
    text.remove_prefix(front.size());
    return front;
}

// Removes `prefix` if `text` starts with it.
inline bool skip(std::string_view& text, std::string_view prefix) {
    const bool found = text.starts_with(prefix);
    if (found) {
        text.remove_prefix(prefix.size());
    }
    return found;
}

// Returns what stands before the first `separator` and removes both; without a separator `text` stays as it is.
inline std::optional<std::string_view> takeUntil(std::string_view& text, std::string_view separator) {
    const size_t length = text.find(separator);
    if (length == std::string_view::npos) {
        return std::nullopt;
    }
    return take(text, length + separator.size()).substr(0, length);
}

// `takeUntil` for a list whose last field has no separator after it.
inline std::string_view takeField(std::string_view& text, std::string_view separator) {
    const std::optional<std::string_view> field = takeUntil(text, separator);
    return field ? *field : take(text, text.size());
}

// Tabs do not count as spaces in these two: they are for the padding of a delimiter line.
inline std::string_view withoutLeadingSpaces(std::string_view text) {
    return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

inline std::string_view withoutOuterSpaces(std::string_view text) {
    text = withoutLeadingSpaces(text);
    return text.empty() ? text : text.substr(0, text.find_last_not_of(' ') + 1);
}

// Without the spaces and tabs around it, as around a header's value (RFC 3261 LWS, RFC 5322 WSP).
inline std::string_view withoutOuterBlanks(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Without one leading and one trailing double quote, where they stand.
inline std::string_view withoutQuotes(std::string_view text) {
    skip(text, "\"");
    if (text.ends_with('"')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace sip_utility
