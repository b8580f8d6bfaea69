#include "fuzz/Fuzzing.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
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

namespace {

// Whole messages over a pipe: a length, then the bytes. False once the other end is gone. The fuzzer's own timer
// interrupts the calls.
bool transfer(int fd, char* bytes, size_t size, bool writing) {
    while (size != 0) {
        const ssize_t moved = writing ? write(fd, bytes, size) : read(fd, bytes, size);
        if (moved < 0 && errno == EINTR) {
            continue;
        }
        if (moved <= 0) {
            return false;
        }
        bytes += moved;
        size -= static_cast<size_t>(moved);
    }
    return true;
}

bool writeMessage(int fd, std::string message) {
    uint64_t length = message.size();
    return transfer(fd, reinterpret_cast<char*>(&length), sizeof length, true) &&
           transfer(fd, message.data(), message.size(), true);
}

bool readMessage(int fd, std::string& message) {
    uint64_t length = 0;
    if (!transfer(fd, reinterpret_cast<char*>(&length), sizeof length, false)) {
        return false;
    }
    message.resize(length);
    return transfer(fd, message.data(), message.size(), false);
}

// The pipe ends to and from the twin.
int gToTwin = -1;
int gFromTwin = -1;

[[noreturn]] void runTwin(TwinHandler handle, int inputs, int outcomes) {
    for (std::string input; readMessage(inputs, input);) {
        if (!writeMessage(outcomes, handle(input))) {
            break;
        }
    }
    _exit(EXIT_SUCCESS);  // what it made is left to the system, as its twin's is
}

}  // namespace

void startTwin(TwinHandler handle) {
    int toTwin[2];
    int fromTwin[2];
    require(pipe(toTwin) == 0 && pipe(fromTwin) == 0, "pipes to a twin");
    const pid_t twin = fork();
    require(twin >= 0, "a twin process");
    if (twin == 0) {
        close(toTwin[1]);
        close(fromTwin[0]);
        runTwin(handle, toTwin[0], fromTwin[1]);
    }
    close(toTwin[0]);
    close(fromTwin[1]);
    signal(SIGPIPE, SIG_IGN);  // a twin that has gone is a finding, told by `require`
    gToTwin = toTwin[1];
    gFromTwin = fromTwin[0];
}

void sendToTwin(std::string_view input) {
    require(writeMessage(gToTwin, std::string(input)), "the twin to take the input");
}

std::string twinOutcome() {
    std::string outcome;
    require(readMessage(gFromTwin, outcome), "the twin to handle the input");
    return outcome;
}
