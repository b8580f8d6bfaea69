// The process's recent log lines, last events and state text, written as a report when the line buffer fills and
// on request. Producers only post to the buffer's own loop, so logging never waits for the file.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

#include "imsframework/DaemonBaseImpl.h"

class LogBufferEvent final : public ImsEvent {
public:
    static constexpr const char* kName = "LogBufferEvent";
    enum class Type : uint8_t { kLogLine = 0, kState = 1, kEvent = 2, kDumpRequest = 3 };

    LogBufferEvent(std::string content, Type kind) : ImsEvent(kName), text(std::move(content)), type(kind) {}

    std::string text;
    Type type;
};

// The host owns the one buffer that counts, "the process's buffer" of `getLogBuffInst()`. Any thread may call,
// except where said. The thread of a started buffer never ends, so such a buffer is destroyed only once nothing
// logs any more.
class LocalLogBuffer final : public ImsEventBase {
public:
    LocalLogBuffer();
    ~LocalLogBuffer() override;

    // An instance for hosts that keep none of their own. These two take no lock.
    static LocalLogBuffer* getInst();
    static void deleteInstance();

    // Starts keeping lines, and starts the thread that runs the loop of the process's buffer.
    void startService();
    static void runThread(void* unused);

    // The number of lines that triggers an automatic dump; 0 counts as 1.
    void setBufferSize(size_t lines);
    void setDumpFilePath(std::string path);
    void setName(std::string name);
    std::string getName();

    // Replaces the report's state text and empties the state stream.
    void setState(std::string state);
    std::string getState();
    // Appends a line to the state stream.
    void setStateStream(std::string text);
    std::string getCurrentStateBuffer();

    // Both post their text to the buffer's thread; before `startService` they drop it. No time stamp is added.
    void addLogWithTimestamp(std::string line);
    void setEventState(std::string text);

    // On the buffer's thread.
    void handleEvent(std::shared_ptr<ImsEvent> event) override;
    void addLogs(std::string line);
    void addEventLogs(std::string text);

    // Hands the new lines of the process's buffer to its next report, once there are 50 of them.
    void swapQueues();
    // Rewrites the dump file with a header and the report of the process's buffer.
    void captureLogDump(std::string reason);
    // Writes this buffer's report, which consumes the lines in it.
    void dumpLogs(int fd);
    void dumpFromHalDebug(int fd);
    std::string getLastEvents();
    // Returns the number of bytes written, or -1 when not all of them could be.
    static ssize_t toFd(std::string text, int fd);

    // Forgets everything but the state stream.
    void flushBuffer();

    // Accepted for the host's sake; they do nothing.
    void toLogcat() {}
    void addStateLogs(std::string /*text*/) {}
    void setEventState(std::ostream& /*stream*/, std::shared_ptr<ImsEvent> /*event*/) {}

private:
    using Lines = std::deque<std::string>;

    void post(std::string text, LogBufferEvent::Type type);
    Lines takeReportLines();
    std::string dumpFilePath();

    static LocalLogBuffer* localLogBufferInst;
    static std::mutex logMutex;  // guards every member but the atomics and the loop; never held while logging

    Lines queueprim;  // the lines of the next report
    Lines queuesec;   // newer lines
    std::atomic<bool> mStarted = false;
    std::string mName;
    std::atomic<size_t> mBufferSize = 0;
    std::string mState;
    std::ostringstream mStateStream;
    std::unordered_map<std::thread::id, Lines> mLastEvents;
    DaemonBaseImpl mOwnLoop;
    std::atomic<bool> mDumpPending = false;
    std::string mDumpFilePath = "/data/vendor/imslogs/logbuffer_dump.txt";
};
