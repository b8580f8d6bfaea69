#include "support/FakeResolver.h"

#include <netdb.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string_view>

#include "support/Inbox.h"

namespace {

std::atomic<size_t> lookups = 0;

struct Hold {
    std::mutex mutex;  // guards the rest
    std::condition_variable changed;
    bool waiting = false;
    bool released = false;
};

Hold& hold() {
    static auto* const held = new Hold;  // lookups may run while the process ends
    return *held;
}

void waitForRelease() {
    Hold& held = hold();
    std::unique_lock lock(held.mutex);
    held.waiting = true;
    held.changed.notify_all();
    held.changed.wait(lock, [&] { return held.released; });
}

}  // namespace

size_t fakeresolver::lookupCount() {
    return lookups;
}

bool fakeresolver::waitForHeldLookup() {
    Hold& held = hold();
    std::unique_lock lock(held.mutex);
    return held.changed.wait_for(lock, kPatience, [&] { return held.waiting; });
}

void fakeresolver::releaseHeldLookups() {
    Hold& held = hold();
    const std::lock_guard lock(held.mutex);
    held.released = true;
    held.changed.notify_all();
}

extern "C" int gethostbyname_r(const char* name, hostent* entry, char* buffer, size_t size, hostent** result,
                               int* error) {
    ++lookups;
    if (std::string_view(name) == fakeresolver::kHeldHost) {
        waitForRelease();
    }
    return fakeresolver::answer(name, entry, buffer, size, result, error);
}
