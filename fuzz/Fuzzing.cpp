#include "fuzz/Fuzzing.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "android/properties.h"

// The lines go nowhere, but they are formatted, so a bad argument of one is a finding too.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    property_set("vendor.ims.logging", "2");
    property_set("ro.debuggable", "1");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz({reinterpret_cast<const char*>(data), size});
    return 0;
}

void require(bool holds, const char* promise) {
    if (!holds) {
        std::fprintf(stderr, "Broken promise: %s\n", promise);
        std::abort();
    }
}
