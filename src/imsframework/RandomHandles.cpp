#include "imsframework/RandomHandles.h"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "imsframework/ImsLog.h"

namespace {

// Blocks only until the system's pool is first ready, once after boot. Without the pool no handle could be had that
// is safe to give, so the daemon stops rather than give a guessable one.
template <typename Value>
Value drawRandom() {
    unsigned char bytes[sizeof(Value)];
    size_t filled = 0;
    while (filled < sizeof bytes) {
        const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got >= 0) {
            filled += static_cast<size_t>(got);
        } else if (errno != EINTR) {
            IMS_LOG(kError, "RandomHandles: the random source failed, errno %d", errno);
            std::abort();
        }
    }
    Value value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

}  // namespace

uint64_t drawServiceHandle() {
    constexpr uint64_t kPositive = INT64_MAX;
    for (;;) {
        if (const uint64_t handle = drawRandom<uint64_t>() & kPositive; handle != 0) {
            return handle;
        }
    }
}

uint8_t drawRandomByte() {
    return drawRandom<uint8_t>();
}
