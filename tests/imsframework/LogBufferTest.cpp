/*
 * Checks how the log buffer collects lines, states and events and writes them out as a dump. Once
 * started, the buffer works on its own thread, so a test posts to it, waits for a log line or a
 * marker event, and only then reads the result. Dumps land in a memory file that the buffer opens
 * by path like any other. Tests that start the shared instance do so in a fresh process, as its
 * thread and settings would otherwise reach into later tests.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "android/LogControl.h"
#include "imsframework/ImsLog.h"
#include "imsframework/LocalLogBuffer.h"
#include "support/FreshProcess.h"
#include "support/LogCapture.h"

namespace {

// Opening the path under /proc gives a new file position, so text() reads from the start whatever
// was written through fd. The path works only while fd is open and within this process.
class MemoryFile {
public:
    ~MemoryFile() { close(fd); }
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd); }
    std::string text() const { return (std::ostringstream() << std::ifstream(path()).rdbuf()).str(); }

    const int fd = memfd_create("dump", 0);
};

std::string numberedLines(int first, int end) {
    std::string text;
    for (int number = first; number < end; ++number) {
        text += "line " + std::to_string(number) + '\n';
    }
    return text;
}

class LogBuffer : public testing::Test {
protected:
    // Size and path are set before the thread starts. The awaited line shows that its loop is
    // setting up, and the marker that it handles posts.
    void start(size_t size) {
        buffer.setBufferSize(size);
        buffer.setDumpFilePath(file.path());
        buffer.startService();
        ASSERT_TRUE(log.waitFor("addFdToListen"));
        waitForBufferThread();
    }

    // The thread handles posts in order, so it is past all earlier ones once a new event text shows.
    void waitForBufferThread() {
        // The number makes each marker new, and the line break keeps "marker 1" from being found
        // in "marker 10".
        const std::string marker = "marker " + std::to_string(++markers) + '\n';
        buffer.setEventState(marker);
        while (buffer.getLastEvents().find(marker) == std::string::npos) {
            std::this_thread::yield();
        }
    }

    LogCapture log;
    MemoryFile file;
    LocalLogBuffer& buffer = *LocalLogBuffer::getInst();
    int markers = 0;
};

TEST_F(LogBuffer, ReportsItsStateAndTheLastThreeEvents) {
    // A buffer of its own that is not started: states and events are kept all the same, log lines
    // are not.
    LocalLogBuffer own;
    own.setStateStream("dropped by setState");
    own.setState("connected");
    own.setStateStream("kept");
    EXPECT_EQ(own.getCurrentStateBuffer(), "kept\n");
    own.addLogs("dropped, since the buffer is not started");
    for (const char* event : {"one", "two", "three", "four"}) {
        own.addEventLogs(event);
    }
    own.dumpFromHalDebug(file.fd);

    std::ostringstream expected;
    // The dump shows the text given to setState, not the stream text. Of four events the last
    // three remain, and the oldest of them has the highest number.
    expected << "\n##LAST CAPTURED PDN STATE##\nconnected\n"
             << "##LAST CAPTURED EVENTS FOR THREADS IN LAST TO FIRST ORDER##\n\n"
             << "LastEvents Map size:1\n"
             << "     EVENTS FOR TID: " << std::this_thread::get_id() << '\n'
             << "        CAPTURED EVENT 3\n        two\n"
             << "        CAPTURED EVENT 2\n        three\n"
             << "        CAPTURED EVENT 1\n        four\n"
             << std::string(42, '#') << "\n\n##LAST CAPTURED LOGS ##\n0\n";
    EXPECT_EQ(file.text(), expected.str());
}

TEST_F(LogBuffer, NamesTheReasonOfADump) {
    buffer.setDumpFilePath(file.path());
    buffer.captureLogDump("OFFTARGET");
    EXPECT_TRUE(file.text().starts_with("TimeStamp: "));
    EXPECT_NE(file.text().find("\nTrigerred Via: OFFTARGET\n\n##LAST"), std::string::npos);
    // A reason other than OFFTARGET gets the "Signal Received" heading, and "%s" must come out as
    // it is, not be read as a format.
    buffer.captureLogDump("%s");
    EXPECT_NE(file.text().find("\nSignal Received: %s\n\n##LAST"), std::string::npos);
}

TEST_F(LogBuffer, DumpsTheFlowAndErrorLinesWhenItIsFull) {
    runInFreshProcess([&] {
        start(50);  // the loop's own start-up line is the first
        // The start-up line and these 49 make 50, which sets off the dump; the milestone lines do
        // not count. Number 49 is odd, so the dump ends with an error line.
        for (int number = 1; number < 50; ++number) {
            ImsLog::printLog(LogLevel::kMilestone, "/f", 1, "not kept");
            ImsLog::printLog(number % 2 == 0 ? LogLevel::kFlow : LogLevel::kError, "/f", 1, "kept %d", number);
        }
        ASSERT_TRUE(log.waitFor("Write to fd"));
        waitForBufferThread();
        const std::string dump = file.text();
        EXPECT_NE(dump.find("Signal Received: AUTOMATIC\n"), std::string::npos);
        EXPECT_NE(dump.find("##LAST CAPTURED LOGS ##\n50\n2 | DaemonBaseImpl.cpp | "), std::string::npos);
        EXPECT_TRUE(dump.ends_with("\n4 | f | 1 | | " + std::to_string(gettid()) + " |kept 49\n"));
        EXPECT_EQ(dump.find("not kept"), std::string::npos);
    });
}

TEST_F(LogBuffer, WritesABurstAsOneDumpInOrder) {
    runInFreshProcess([&] {
        // Holds the buffer's thread in its first log line, so that every line is queued before any is handled.
        std::promise<void> release;
        Inbox<std::string> lines;
        const auto testThread = std::this_thread::get_id();
        logcat::setSink([&, released = release.get_future().share()](const logcat::Line& line) {
            lines.add(line.text);
            // Only the buffer's thread is held. If the test's own log lines waited too, it would
            // never get to release.
            if (std::this_thread::get_id() != testThread) {
                released.wait();
            }
        });
        buffer.setBufferSize(50);
        buffer.setDumpFilePath(file.path());
        buffer.startService();
        ASSERT_TRUE(lines.waitForCount(1));
        for (int number = 1; number < 160; ++number) {
            buffer.addLogWithTimestamp("line " + std::to_string(number));
        }
        release.set_value();
        ASSERT_TRUE(lines.waitForOne([](const std::string& line) { return line.ends_with("Write to fd"); }));
        waitForBufferThread();
        // The sink refers to locals of this block, so it goes before they do.
        logcat::setSink(nullptr);

        EXPECT_NE(file.text().find("##LAST CAPTURED LOGS ##\n150\n"), std::string::npos);
        EXPECT_TRUE(file.text().ends_with(numberedLines(1, 150)));
    });
}

TEST_F(LogBuffer, TakesSizeZeroAsOneAndDropsTheLinesOfADumpThatCannotBeOpened) {
    runInFreshProcess([&] {
        start(0);
        buffer.setDumpFilePath("/proc/no/such/folder");
        // With the start-up line these make the 50 lines at which a dump is due; as its file
        // cannot be opened, they are gone, and the later dump counts 0.
        for (int number = 1; number < 50; ++number) {
            buffer.addLogWithTimestamp("line");
        }
        waitForBufferThread();
        waitForBufferThread();  // and past the dump that the last line asked for
        EXPECT_TRUE(log.contains("size of queueprim 50, queuesec 0"));
        EXPECT_TRUE(log.contains("dumpsys_file is null."));
        buffer.dumpLogs(file.fd);
        EXPECT_TRUE(file.text().ends_with("##LAST CAPTURED LOGS ##\n0\n"));
    });
}

TEST_F(LogBuffer, GoesOnWritingAfterAShortWrite) {
    runInFreshProcess([] {
        // A signal that interrupts a blocked write to a stream makes it return what it has sent so far.
        struct sigaction interrupting {};
        interrupting.sa_handler = [](int) {};
        // Without a handler SIGUSR1 would end the process. SA_RESTART is not set, so a write
        // interrupted before it sent anything fails with EINTR instead of going on by itself.
        sigaction(SIGUSR1, &interrupting, nullptr);
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        constexpr int kSmallBuffer = 4096;
        // Far smaller than the report of 256 KiB, so the writer blocks again and again and the
        // signals find it in the middle of a write.
        setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &kSmallBuffer, sizeof kSmallBuffer);

        const std::string report(256 * 1024, 'r');
        std::atomic<bool> writing = true;
        ssize_t result = 0;
        std::thread writer([&] {
            result = LocalLogBuffer::toFd(report, pair[0]);
            writing = false;
            // Ends the stream, so that the reader gets 0 after the last byte instead of waiting
            // on.
            shutdown(pair[0], SHUT_WR);
        });
        std::string received;
        char chunk[kSmallBuffer];
        for (;;) {
            // Signals stop once the report is written. The handle stays valid until join, even if
            // the thread has just finished.
            if (writing) {
                pthread_kill(writer.native_handle(), SIGUSR1);
            }
            const ssize_t count = read(pair[1], chunk, sizeof chunk);
            if (count <= 0) {
                break;  // the writer is done
            }
            received.append(chunk, count);
        }
        writer.join();
        // Written by the other thread without a lock, so it may be read only after join.
        EXPECT_EQ(result, static_cast<ssize_t>(report.size()));
        EXPECT_EQ(received.size(), report.size());
        close(pair[0]);
        close(pair[1]);
    });
}

TEST_F(LogBuffer, DoesNotPassAShortWriteOffAsWhole) {
    runInFreshProcess([&] {
        EXPECT_EQ(LocalLogBuffer::toFd("four", file.fd), 4);
        // Growing a file past its limit raises SIGXFSZ, which would end the process by default.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit usual{};
        getrlimit(RLIMIT_FSIZE, &usual);
        // Four bytes are in the file, so of "more" two fit and the rest fails; the result has to
        // be -1, not 2.
        const rlimit tight{6, usual.rlim_max};
        setrlimit(RLIMIT_FSIZE, &tight);
        const ssize_t result = LocalLogBuffer::toFd("more", file.fd);
        setrlimit(RLIMIT_FSIZE, &usual);
        EXPECT_EQ(result, -1);
    });
}

}  // namespace
