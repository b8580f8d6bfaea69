// Handles that open a client's service: drawn from the system's random source, so that a client cannot find another
// client's service by guessing near its own. Any thread may call.
#pragma once

#include <cstdint>

// 63 random bits: a value of 1 to INT64_MAX, which an AIDL `long` carries as it is.
uint64_t drawServiceHandle();

// A random byte.
uint8_t drawRandomByte();
