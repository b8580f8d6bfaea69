#include <arpa/inet.h>
#include <netdb.h>

#include <cerrno>
#include <memory>
#include <new>
#include <string_view>

#include "support/FakeResolver.h"

namespace {

// What a host entry points to, in the caller's buffer.
struct Answer {
    in_addr address{};
    char* addresses[2] = {reinterpret_cast<char*>(&address), nullptr};
    char* aliases[1] = {nullptr};
};

}  // namespace

int fakeresolver::answer(const char* name, hostent* entry, char* buffer, size_t size, hostent** result, int* error) {
    *result = nullptr;
    *error = HOST_NOT_FOUND;
    void* space = buffer;
    if (std::string_view(name) == kFailingHost || std::align(alignof(Answer), sizeof(Answer), space, size) == nullptr) {
        return ERANGE;
    }
    if (std::string_view(name) == kKnownHost) {
        auto* const answer = new (space) Answer;
        inet_pton(AF_INET, kKnownAddress, &answer->address);
        *entry = {const_cast<char*>(kKnownHost), answer->aliases, AF_INET, sizeof(in_addr), answer->addresses};
        *result = entry;
    }
    return 0;
}
