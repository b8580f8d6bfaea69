// The names that the PIDF elements take from the reader, spelt once: the end tags of the elements that are only a text,
// and the tags of the children that an element takes. The PIDF reader hands a tag that it knows to the element around
// it as this very text, which that element then knows by its address, without comparing it.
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

inline constexpr char kTuple[] = "tuple";
inline constexpr char kStatus[] = "status";
inline constexpr char kContact[] = "contact";
inline constexpr char kContactEnd[] = "/contact";
inline constexpr char kTimestamp[] = "timestamp";
inline constexpr char kTimestampEnd[] = "/timestamp";
inline constexpr char kNote[] = "note";
inline constexpr char kNoteEnd[] = "/note";
inline constexpr char kDuplex[] = "duplex";
inline constexpr char kSupported[] = "supported";

}  // namespace xml::tag

namespace xml {

// Whether `name`, which may be NULL, is `tag`: that very text, or one that equals it.
template <size_t Size>
bool isTag(const char* name, const char (&tag)[Size]) {
    return name == tag || equals(name, std::string_view(tag, Size - 1));
}

}  // namespace xml
