/*
 * Adds a shared offset to the steady clock; `advance` raises that offset, so one call moves the
 * time on for all threads.
 */
#include <atomic>
#include <chrono>

#include "android/ClockControl.h"
#include "android/SystemClock.h"

namespace {

std::atomic<int64_t> skipped{0};  // what tests have moved the clock on by

}  // namespace

int64_t android::uptimeMillis() {
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count() + skipped.load();
}

void clockcontrol::advance(int64_t milliseconds) {
    skipped += milliseconds;
}
