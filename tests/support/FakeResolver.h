// A program that links FakeResolver.cpp has its own `gethostbyname_r`, which the module calls in place of the
// system's, so that no lookup leaves the machine. It needs no test framework. Any thread may call.
//
// FakeHosts.cpp alone gives the answers without holding any lookup, for a program (a fuzzer) that defines its own
// `gethostbyname_r` around `answer`.
#pragma once

#include <cstddef>

struct hostent;

namespace fakeresolver {

// Every name but these is unknown.
inline constexpr const char* kKnownHost = "media.example.com";
inline constexpr const char* kKnownAddress = "192.0.2.77";
inline constexpr const char* kFailingHost = "broken.example.com";  // the lookup itself reports an error
inline constexpr const char* kHeldHost = "held.example.com";       // unknown, once `releaseHeldLookups` lets it go

// What `gethostbyname_r` answers for `name`, at once: an entry for kKnownHost, an error for kFailingHost, and no
// entry for any other name, kHeldHost included.
int answer(const char* name, hostent* entry, char* buffer, size_t size, hostent** result, int* error);

// The lookups that FakeResolver.cpp's `gethostbyname_r` has had.
size_t lookupCount();

// True once a lookup of kHeldHost is waiting; false when none comes within the tests' patience.
bool waitForHeldLookup();
// Lets every lookup of kHeldHost, and every later one, end.
void releaseHeldLookups();

}  // namespace fakeresolver
