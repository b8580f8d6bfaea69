#include "fuzz/Fuzzing.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "android/properties.h"
#include "daemon/DaemonControl.h"
#include "imsframework/LocalLogBuffer.h"

// The lines are formatted, so a bad argument of one is a finding too.
[[gnu::weak]] void beforeLogging() {}

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    beforeLogging();
    property_set("vendor.ims.logging", kLoggingMode);
    setLogBuffInst(LocalLogBuffer::getInst());  // as the daemon does; not started, so it keeps nothing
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
