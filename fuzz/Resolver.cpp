// The fuzzers' `gethostbyname_r`, which the module calls in place of the system's: it answers every name at once from
// the tests' fake hosts, so that no lookup leaves the machine and none waits.

#include <netdb.h>

#include "support/FakeResolver.h"

extern "C" int gethostbyname_r(const char* name, hostent* entry, char* buffer, size_t size, hostent** result,
                               int* error) {
    return fakeresolver::answer(name, entry, buffer, size, result, error);
}
