#include "support/FakeResolver.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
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

// What a host entry points to, in the caller's buffer.
struct Answer {
    in_addr address{};
    char* addresses[2] = {reinterpret_cast<char*>(&address), nullptr};
    char* aliases[1] = {nullptr};
};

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
    *result = nullptr;
    *error = HOST_NOT_FOUND;
    void* space = buffer;
    if (std::string_view(name) == fakeresolver::kFailingHost ||
        std::align(alignof(Answer), sizeof(Answer), space, size) == nullptr) {
        return ERANGE;
    }
    if (std::string_view(name) == fakeresolver::kKnownHost) {
        auto* const answer = new (space) Answer;
        inet_pton(AF_INET, fakeresolver::kKnownAddress, &answer->address);
        *entry = {const_cast<char*>(fakeresolver::kKnownHost), answer->aliases, AF_INET, sizeof(in_addr),
                  answer->addresses};
        *result = entry;
    }
    return 0;
}
