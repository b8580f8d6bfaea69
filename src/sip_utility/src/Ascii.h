// Byte tests that need no locale. A byte is an `int` from 0 to 255, as `SipStrStream::peek` gives it.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>

namespace sip_utility {

constexpr int kDel = 0x7F;

// `char` is signed on some targets.
constexpr int toByte(char c) {
    return static_cast<unsigned char>(c);
}

constexpr bool isOneOf(int c, std::string_view set) {
    return c >= 0 && c <= UCHAR_MAX && set.find(static_cast<char>(c)) != std::string_view::npos;
}

constexpr int toLower(int c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// Clamped, so that the sign is right for any two lengths.
constexpr int lengthDifference(std::string_view a, std::string_view b) {
    const int64_t difference = static_cast<int64_t>(a.size()) - static_cast<int64_t>(b.size());
    return static_cast<int>(std::clamp<int64_t>(difference, INT_MIN, INT_MAX));
}

// The first difference of the bytes in lower case, else the difference of the lengths.
constexpr int caselessCompare(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        if (const int difference = toLower(toByte(a[i])) - toLower(toByte(b[i]))) {
            return difference;
        }
    }
    return lengthDifference(a, b);
}

constexpr bool caselessEqual(std::string_view a, std::string_view b) {
    return a.size() == b.size() && caselessCompare(a, b) == 0;
}

}  // namespace sip_utility
