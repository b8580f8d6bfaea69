// The end tags of the PIDF elements that are only a text, spelt once. The PIDF reader hands the end tag of a prefixed
// one to the element around it as this very text, which that element then knows by its address.
#pragma once

#include <cstddef>
#include <string_view>

#include "xml/src/Text.h"

namespace xml::tag {

inline constexpr char kBasicEnd[] = "/basic";
inline constexpr char kServiceIdEnd[] = "/service-id";
inline constexpr char kVersionEnd[] = "/version";
inline constexpr char kDescriptionEnd[] = "/description";
inline constexpr char kAudioEnd[] = "/audio";
inline constexpr char kVideoEnd[] = "/video";
inline constexpr char kFullEnd[] = "/full";

}  // namespace xml::tag

namespace xml {

// Whether `name`, which may be NULL, is `tag`: that very text, or one that equals it.
template <size_t Size>
bool isTag(const char* name, const char (&tag)[Size]) {
    return name == tag || equals(name, std::string_view(tag, Size - 1));
}

}  // namespace xml
