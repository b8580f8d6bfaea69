// A program that links FakeResolver.cpp has its own `gethostbyname_r`, which the module calls in place of the
// system's, so that no lookup leaves the machine. It needs no test framework. Any thread may call.
#pragma once

#include <cstddef>

namespace fakeresolver {

// Every name but these is unknown.
inline constexpr const char* kKnownHost = "media.example.com";
inline constexpr const char* kKnownAddress = "192.0.2.77";
inline constexpr const char* kFailingHost = "broken.example.com";  // the lookup itself reports an error
inline constexpr const char* kHeldHost = "held.example.com";       // unknown, once `releaseHeldLookups` lets it go

size_t lookupCount();

// True once a lookup of kHeldHost is waiting; false when none comes within the tests' patience.
bool waitForHeldLookup();
// Lets every lookup of kHeldHost, and every later one, end.
void releaseHeldLookups();

}  // namespace fakeresolver
