// The small conversions that every service needs when it talks to the modem.
#pragma once

#include <cstdint>
#include <string>

// A client's correlation value or a handle as the `userData` of a request, or as a death cookie. Such a pointer is
// never dereferenced.
inline void* toUserData(int64_t value) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(value));
}

inline int64_t fromUserData(const void* userData) {
    return reinterpret_cast<intptr_t>(userData);
}

// For the clients whose correlation values have 32 bits.
inline int32_t clientUserData(const void* userData) {
    return static_cast<int32_t>(fromUserData(userData));
}

// The whole part of a version text such as "5.1", read as `atof` does. 0 for a text that is no number or negative;
// at most INT32_MAX.
uint32_t majorVersionOf(const std::string& text);
