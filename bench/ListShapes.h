// The list NOTIFYs whose instructions the benchmark counts: how many services each contact has, and whether the body
// is gzipped. Any thread may call.
#pragma once

#include <cstddef>
#include <string>

#include "modem/CapabilityMessages.h"

struct ListShape {
    const char* name;  // ends the flag that counts it, and names it in what is printed
    size_t tuples;     // of each contact: one, or the sample's six
    bool gzipped;
};

// The shape of the main benchmark, and two that a list may also take.
inline constexpr ListShape kSixTuples{"", 6, true};
inline constexpr ListShape kOneTuple{"-one-tuple", 1, true};
inline constexpr ListShape kPlain{"-plain", 6, false};
inline constexpr ListShape kListShapes[] = {kSixTuples, kOneTuple, kPlain};

// The inflated body of a list of `contacts` of that shape.
std::string listBody(size_t contacts, const ListShape& shape);
// A NOTIFY that carries `body` in that shape.
UCE_IND_NOTIFYMSGRECEIVED listNotify(const std::string& body, const ListShape& shape);
