/*
 * Collects log lines, recent events and a state text in memory and writes them out as a report.
 * Producers post text to the buffer's own loop, where handleEvent() stores it. New lines gather in
 * queuesec; when that fills, swapQueues() moves them to queueprim and a dump request goes to the
 * same loop, whose handling rewrites the file and empties queueprim. Some methods work on the
 * buffer from getLogBuffInst() rather than on this. One static mutex guards the data, and as it is
 * not recursive, code that holds it must not call a method that locks it.
 */
#include "imsframework/LocalLogBuffer.h"

#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <locale>
#include <string_view>

#include "daemon/ImsMain.h"
#include "imsframework/DetachedThread.h"
#include "imsframework/ImsLog.h"

namespace {

constexpr size_t kMinLinesToSwap = 50;
constexpr size_t kEventsPerThread = 3;
constexpr size_t kEventRuleWidth = 42;
// asctime_r needs room for 26 characters, its line break and closing NUL included.
constexpr size_t kAsctimeSize = 26;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

LocalLogBuffer* LocalLogBuffer::localLogBufferInst = nullptr;
std::mutex LocalLogBuffer::logMutex;

LocalLogBuffer::LocalLogBuffer() : ImsEventBase(nullptr) {
    // The base is constructed before the member loop, so the loop's address is set only here.
    mLoop = &mOwnLoop;
}

LocalLogBuffer::~LocalLogBuffer() {
    flushBuffer();
}

LocalLogBuffer* LocalLogBuffer::getInst() {
    if (localLogBufferInst == nullptr) {
        localLogBufferInst = new LocalLogBuffer;
    }
    return localLogBufferInst;
}

void LocalLogBuffer::deleteInstance() {
    // The pointer is null before the destructor runs, so a later getInst() makes a fresh instance.
    delete std::exchange(localLogBufferInst, nullptr);
}

void LocalLogBuffer::startService() {
    // Only the call that turns the flag from false to true goes on, so a repeated or concurrent
    // call starts no second thread.
    if (mStarted.exchange(true)) {
        return;
    }
    if (!startDetachedThread<runThread>(this)) {
        mStarted = false;  // or lines would pile up in a queue that nobody runs
        IMS_LOG(kError, "LocalLogBuffer : unable to start the log thread");
    }
}

void LocalLogBuffer::runThread(void* /*unused*/) {
    LocalLogBuffer& buffer = *getLogBuffInst();
    if (!buffer.mOwnLoop.initialize()) {
        buffer.mStarted = false;
    }
    buffer.mOwnLoop.run();
}

void LocalLogBuffer::setBufferSize(size_t lines) {
    mBufferSize = lines;
}

void LocalLogBuffer::setDumpFilePath(std::string path) {
    const std::lock_guard lock(logMutex);
    mDumpFilePath = std::move(path);
}

std::string LocalLogBuffer::dumpFilePath() {
    const std::lock_guard lock(logMutex);
    return mDumpFilePath;
}

void LocalLogBuffer::setName(std::string name) {
    const std::lock_guard lock(logMutex);
    mName = std::move(name);
}

std::string LocalLogBuffer::getName() {
    const std::lock_guard lock(logMutex);
    return mName;
}

void LocalLogBuffer::setState(std::string state) {
    const std::lock_guard lock(logMutex);
    mState = std::move(state);
    // From here the stream holds only what setStateStream() adds after this new state.
    mStateStream.str({});
}

std::string LocalLogBuffer::getState() {
    const std::lock_guard lock(logMutex);
    return mState;
}

void LocalLogBuffer::setStateStream(std::string text) {
    const std::lock_guard lock(logMutex);
    mStateStream << text << '\n';
}

std::string LocalLogBuffer::getCurrentStateBuffer() {
    const std::lock_guard lock(logMutex);
    return mStateStream.str();
}

void LocalLogBuffer::addLogWithTimestamp(std::string line) {
    post(std::move(line), LogBufferEvent::Type::kLogLine);
}

void LocalLogBuffer::setEventState(std::string text) {
    post(std::move(text), LogBufferEvent::Type::kEvent);
}

void LocalLogBuffer::post(std::string text, LogBufferEvent::Type type) {
    if (mStarted) {
        mOwnLoop.postToQueue(this, std::make_shared<LogBufferEvent>(std::move(text), type));
    }
}

void LocalLogBuffer::handleEvent(std::shared_ptr<ImsEvent> event) {
    const auto* posted = eventAs<LogBufferEvent>(event);
    if (posted == nullptr) {
        return;
    }
    switch (posted->type) {
        case LogBufferEvent::Type::kLogLine:
            addLogs(posted->text);
            break;
        case LogBufferEvent::Type::kEvent:
            addEventLogs(posted->text);
            break;
        case LogBufferEvent::Type::kDumpRequest:
            // Cleared before the file is written, so that a dump wanted from now on posts a
            // request of its own.
            mDumpPending = false;
            captureLogDump("AUTOMATIC");
            break;
        case LogBufferEvent::Type::kState:
            break;
    }
}

void LocalLogBuffer::addLogs(std::string line) {
    if (!mStarted) {
        return;
    }
    {
        const std::lock_guard lock(logMutex);
        // The line being added counts too: with a size of 200, the one that finds 199 waiting
        // fills the queue.
        const bool fills = !queuesec.empty() && queuesec.size() + 1 >= mBufferSize;
        queuesec.push_back(std::move(line));
        if (!fills) {
            return;
        }
    }
    IMS_LOG(kMilestone, "postEvent to dumpfile");
    // Runs after the block above has released the mutex, since swapQueues() locks it itself.
    swapQueues();
    // In a burst the request waits behind further lines. A second one would overwrite the file with an empty report.
    if (!mDumpPending.exchange(true)) {
        post({}, LogBufferEvent::Type::kDumpRequest);
    }
}

void LocalLogBuffer::addEventLogs(std::string text) {
    const std::lock_guard lock(logMutex);
    Lines& events = mLastEvents[std::this_thread::get_id()];
    // Keeps the newest three: after A, B, C and D the queue holds B, C and D.
    if (events.size() == kEventsPerThread) {
        events.pop_front();
    }
    events.push_back(std::move(text));
}

void LocalLogBuffer::swapQueues() {
    LocalLogBuffer& buffer = *getLogBuffInst();
    std::unique_lock lock(logMutex);
    if (buffer.queuesec.size() < kMinLinesToSwap) {
        return;
    }
    // Lines that no report has written yet stay, ahead of the new ones.
    std::move(buffer.queuesec.begin(), buffer.queuesec.end(), std::back_inserter(buffer.queueprim));
    // Moving left the strings in place with unspecified contents, so they have to be removed.
    buffer.queuesec.clear();
    const int reportLines = static_cast<int>(buffer.queueprim.size());
    lock.unlock();
    IMS_LOG(kMilestone, "size of queueprim %d, queuesec %d", reportLines, 0);
}

LocalLogBuffer::Lines LocalLogBuffer::takeReportLines() {
    const std::lock_guard lock(logMutex);
    // Taking the lines out under the lock lets the caller format and write them without it, and
    // keeps a line from appearing in two reports.
    return std::exchange(queueprim, {});
}

void LocalLogBuffer::captureLogDump(std::string reason) {
    timeval now{};
    tm localTime{};
    char timeText[kAsctimeSize];
    if (gettimeofday(&now, nullptr) != 0 || localtime_r(&now.tv_sec, &localTime) == nullptr ||
        asctime_r(&localTime, timeText) == nullptr) {
        IMS_LOG(kMilestone, "LocalLogBuffer : localTime fetch error");
        return;
    }

    LocalLogBuffer& buffer = *getLogBuffInst();
    // Mode "w" empties the file, so a dump replaces the one before; "e" closes the descriptor in
    // programs that the process executes.
    const std::unique_ptr<FILE, FileCloser> file(std::fopen(buffer.dumpFilePath().c_str(), "we"));
    if (file == nullptr) {
        // Saved first, because the logging call may change errno.
        const int error = errno;
        IMS_LOG(kMilestone, "dumpsys_file is null. %s: ", std::strerror(error));
        std::fputs("Error cannot open dumpsys file in ./log", stderr);
        buffer.takeReportLines();  // dropped, or the buffer would grow for as long as the file stays out of reach
        return;
    }
    // The format needs no line break, since the text from asctime_r ends with one.
    std::fprintf(file.get(), "TimeStamp: %s", timeText);
    std::fprintf(file.get(), reason == "OFFTARGET" ? "Trigerred Via: %s\n" : "Signal Received: %s\n", reason.c_str());
    // The header sits in the stream's own buffer while the report is written straight to the
    // descriptor. Without this flush the header would land behind the report.
    if (std::fflush(file.get()) != 0) {
        IMS_LOG(kMilestone, "Error in file flushing for Data Dump");
    }
    buffer.dumpLogs(fileno(file.get()));
}

void LocalLogBuffer::dumpLogs(int fd) {
    IMS_LOG(kMilestone, "Write to fd");
    // The lines, the state and the events are fetched under separate locks, so the report is not
    // one single snapshot.
    const Lines lines = takeReportLines();
    std::string report = "\n##LAST CAPTURED PDN STATE##\n" + getState() + '\n';
    report += "##LAST CAPTURED EVENTS FOR THREADS IN LAST TO FIRST ORDER##\n\n" + getLastEvents();
    report += "\n##LAST CAPTURED LOGS ##\n" + std::to_string(lines.size()) + '\n';
    for (const std::string& line : lines) {
        report.append(line).push_back('\n');
    }
    toFd(std::move(report), fd);
}

void LocalLogBuffer::dumpFromHalDebug(int fd) {
    // Fewer than 50 new lines stay in queuesec and wait for a later report.
    swapQueues();
    dumpLogs(fd);
}

std::string LocalLogBuffer::getLastEvents() {
    std::ostringstream section;
    // Keeps a global locale from putting separators into the numbers.
    section.imbue(std::locale::classic());
    const std::lock_guard lock(logMutex);
    section << "LastEvents Map size:" << mLastEvents.size() << '\n';
    for (const auto& [thread, events] : mLastEvents) {
        section << "     EVENTS FOR TID: " << thread << '\n';
        // The queue runs from oldest to newest, so a full one is numbered 3, 2, 1 and the newest
        // event gets 1.
        size_t number = kEventsPerThread;
        for (const std::string& text : events) {
            section << "        CAPTURED EVENT " << number-- << "\n        " << text << '\n';
        }
        section << std::string(kEventRuleWidth, '#') << '\n';
    }
    return section.str();
}

ssize_t LocalLogBuffer::toFd(std::string text, int fd) {
    // A write may take only part of the text: if it takes 60 of 100 bytes, the next round offers
    // the other 40.
    for (std::string_view rest = text; !rest.empty();) {
        const ssize_t written = TEMP_FAILURE_RETRY(write(fd, rest.data(), rest.size()));
        // Zero counts as a failure too, or the loop might never end.
        if (written <= 0) {
            return -1;
        }
        rest.remove_prefix(written);
    }
    return static_cast<ssize_t>(text.size());
}

void LocalLogBuffer::flushBuffer() {
    const std::lock_guard lock(logMutex);
    mLastEvents.clear();
    mState.clear();
    queueprim.clear();
    queuesec.clear();
}
