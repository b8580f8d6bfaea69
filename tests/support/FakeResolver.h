// A program that links FakeResolver.cpp has its own `gethostbyname_r`, which the module calls in place of the
// system's, so that no lookup leaves the machine. It needs no test framework. Any thread may call.
#pragma once

#include <cstddef>

namespace fakeresolver {

// Every name but these is unknown.
inline constexpr const char* kKnownHost = "media.example.com";
inline constexpr const char* kKnownAddress = "192.0.2.77";
inline constexpr const char* kFailingHost = "broken.example.com";  // the lookup itself reports an error

size_t lookupCount();

}  // namespace fakeresolver
