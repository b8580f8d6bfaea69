#pragma once

#include <cstdint>

// RFC 3261's timer T1, and its transaction timeout of 64 x T1: no answer to a request is waited for longer than that,
// for the network has given up on the request by then.
inline constexpr int64_t kSipT1Millis = 500;
inline constexpr int64_t kSipTransactionTimeoutMillis = 64 * kSipT1Millis;
