// Byte tests that need no locale. A byte is an `int` from 0 to 255, as `SipStrStream::peek` gives it.
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <initializer_list>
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

// A set of bytes that answers for any byte in one step.
class ByteSet {
public:
    constexpr ByteSet(std::initializer_list<std::string_view> members) {
        for (const std::string_view part : members) {
            for (const char c : part) {
                mMembers[toByte(c)] = true;
            }
        }
    }

    // From `first` to `last`, both included.
    static constexpr ByteSet range(unsigned char first, unsigned char last) {
        ByteSet set({});
        std::fill(&set.mMembers[first], &set.mMembers[last] + 1, true);
        return set;
    }

    constexpr ByteSet without(const ByteSet& other) const {
        ByteSet set = *this;
        for (size_t c = 0; c < set.mMembers.size(); ++c) {
            set.mMembers[c] = set.mMembers[c] && !other.mMembers[c];
        }
        return set;
    }

    constexpr bool contains(int c) const { return c >= 0 && c <= UCHAR_MAX && mMembers[c]; }

    // The length of the run of members at the start of `text`.
    constexpr unsigned runAt(std::string_view text) const {
        unsigned n = 0;
        while (n < text.size() && mMembers[toByte(text[n])]) {
            ++n;
        }
        return n;
    }

private:
    std::array<bool, UCHAR_MAX + 1> mMembers{};
};

inline constexpr std::string_view kAlnumChars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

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
