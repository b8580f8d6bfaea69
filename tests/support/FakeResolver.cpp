#include "support/FakeResolver.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <new>
#include <string_view>

namespace {

std::atomic<size_t> lookups = 0;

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

extern "C" int gethostbyname_r(const char* name, hostent* entry, char* buffer, size_t size, hostent** result,
                               int* error) {
    ++lookups;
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
