// rcs-host: runs the module in a stand-in daemon and plays a demo client against a simulated modem.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "android/LogControl.h"
#include "daemon/DaemonControl.h"
#include "host/HostDaemon.h"
#include "host/Scenes.h"
#include "imsframework/LocalLogBuffer.h"

namespace {

constexpr int kExitUsage = 2;
// More than either demo logs, so that the buffer never fills during one: the report asked for at its end holds all of
// its flow and error lines.
constexpr size_t kLogBufferLines = 1000;
constexpr const char* kLastEvent = "rcs-host: the demo has ended";
constexpr const char* kUsage =
    "usage: rcs-host [--single-reg] [--log]\n"
    "  --single-reg  voice and RCS share one IMS registration\n"
    "  --log         also show the module's log\n"
    "  -h, --help    show this and exit\n";

void setUpLogging(bool show) {
    if (show) {
        logcat::setSink([](const logcat::Line& line) { std::printf("   log: %s\n", line.text.c_str()); });
    }
    std::error_code ignored;  // without the program's folder, the dump goes to the current one
    const auto folder = std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();

    LocalLogBuffer* buffer = LocalLogBuffer::getInst();
    setLogBuffInst(buffer);
    buffer->setName("rcs-host");
    buffer->setBufferSize(kLogBufferLines);
    buffer->setDumpFilePath(folder / "logbuffer_dump.txt");
    buffer->startService();
}

// Asks for the buffer's report, as a daemon does, once the buffer's thread has taken every line logged so far: it takes
// what is posted to it in order, so it has once it shows an event posted after them.
void dumpLog(Transcript& transcript) {
    LocalLogBuffer& buffer = *getLogBuffInst();
    buffer.setEventState(kLastEvent);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (buffer.getLastEvents().find(kLastEvent) == std::string::npos) {
        transcript.require(std::chrono::steady_clock::now() < deadline, "the log buffer to take its lines");
        std::this_thread::yield();
    }
    buffer.swapQueues();
    buffer.captureLogDump("OFFTARGET");
}

void play(const Stage& stage, bool singleReg) {
    playFactory(stage, singleReg);
    if (singleReg) {
        playSlotOptions(stage);
        playSlotPresence(stage);
        playSipTransport(stage);
    } else {
        playUce(stage);
        playConnectionManager(stage);
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool singleReg = false;
    bool showLog = false;
    for (const std::string_view option : std::vector<std::string_view>(argv + 1, argv + argc)) {
        if (option == "--single-reg") {
            singleReg = true;
        } else if (option == "--log") {
            showLog = true;
        } else if (option == "--help" || option == "-h") {
            std::fputs(kUsage, stdout);
            return EXIT_SUCCESS;
        } else {
            std::fprintf(stderr, "rcs-host: unknown argument '%.*s'\n%s", static_cast<int>(option.size()),
                         option.data(), kUsage);
            return kExitUsage;
        }
    }

    setUpLogging(showLog);
    Transcript transcript;
    HostDaemon* daemon = HostDaemon::start(singleReg);
    transcript.require(daemon != nullptr, "the module to export initRcsService");
    SimulatedModem modem(daemon->modem());
    std::printf("The module runs with %s.\n", singleReg ? "a single registration" : "separate registrations");

    play({transcript, modem}, singleReg);
    dumpLog(transcript);

    std::puts("\nEvery expected callback came.");
    std::fflush(stdout);
    std::_Exit(EXIT_SUCCESS);  // the module has no stop, so nothing that its threads use is torn down
}
