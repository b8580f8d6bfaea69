// The logging front end: one call that writes to logcat, the modem's diagnostics channel or both, as the property
// "vendor.ims.logging" says. Any thread may call, with any lock held.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>

struct LogLevel {
    enum Value : int {
        kDetail = 0,
        kMilestone = 1,
        kFlow = 2,   // also kept in the log buffer
        kError = 4,  // also kept in the log buffer
        kDebug = 6,  // shown as kMilestone, on debuggable builds only
    };
};

// IMS_LOG(kError, "no answer for slot %d", slot). With logging off the arguments are not evaluated.
#define IMS_LOG(level, ...) \
    (ImsLog::isEnabled() ? ImsLog::printLog(LogLevel::level, __FILE__, __LINE__, __VA_ARGS__) : void())

// IMS_LOG for a format that twins pick from a table of their own texts; the compiler cannot check such a format.
#define IMS_LOG_TEXT(level, ...) \
    (ImsLog::isEnabled() ? ImsLog::printLogText(LogLevel::level, __FILE__, __LINE__, __VA_ARGS__) : void())

// An address as "%x" shows it: its low 32 bits.
inline unsigned logAddress(const void* object) {
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(object));
}

// Bounds what one piece of input, a NOTIFY say, makes its thread write; it never changes what is kept of the input.
// While a budget lives, it counts every line that its thread writes. Of all lines, `lines` go out: the detail lines
// only until all but the last fifth of them are written, so that the flow and error lines, which say what went wrong,
// are the last to go. Of the lines written during a passage marked as being about something passed over,
// `passedOverLines` go out. The rest are dropped, and counted, for the owner to say how many there were. A budget made
// while another lives on its thread is spent on both. Belongs to one thread, which it must not leave.
class LineBudget {
public:
    static constexpr size_t kPassedOverLines = 1000;

    explicit LineBudget(size_t passedOverLines = kPassedOverLines, size_t lines = SIZE_MAX);
    ~LineBudget();
    LineBudget(const LineBudget&) = delete;
    LineBudget& operator=(const LineBudget&) = delete;

    // Whether the lines from now on are about something passed over; until the next call.
    void passOver(bool passing) { mPassing = passing; }
    // The lines about something passed over that were dropped while this was the thread's innermost budget.
    size_t passedOver() const { return mPassedOver; }
    // The lines dropped because this budget had no more room for them.
    size_t dropped() const { return mDropped; }

    // False for a line of `level` that the budgets of this thread drop.
    static bool admit(int level);

private:
    bool hasRoomFor(int level) const;

    size_t mPassedOverLeft;
    const size_t mLines;
    const size_t mDetailLines;
    size_t mWritten = 0;
    size_t mPassedOver = 0;
    size_t mDropped = 0;
    bool mPassing = false;
    LineBudget* const mOuter;
};

class ImsLog {
public:
    ImsLog(const ImsLog&) = delete;
    ImsLog& operator=(const ImsLog&) = delete;

    // The first call reads the properties; a later change of them takes effect in the next process.
    static ImsLog& getInstance();

    // False when the mode writes nothing at all. Inline, because the parsers ask on their hot paths: with logging off
    // it costs one load and one branch.
    static bool isEnabled() {
        const int8_t known = sEnabled.load(std::memory_order_relaxed);
        return known != 0 && (known > 0 || readEnabled());
    }

    // The message is cut at 511 characters, its thread-id prefix included.
    [[gnu::format(printf, 4, 5)]] static void printLog(int level, const char* file, int line, const char* format, ...);
    static void printLogText(int level, const char* file, int line, const char* format, ...);
    [[gnu::format(printf, 5, 0)]] void printLogInternal(int level, const char* file, int line, const char* format,
                                                        va_list args);

    // The outputs: logcat with the copy for the log buffer, the diagnostics channel, and one that drops its input.
    void printAdb(int level, const char* baseName, int line, char* message);
    void printTolm(int level, const char* fileName, int line, char* message);
    void printUTF(int level, const char* file, int line, char* message);

    static bool isDebuggableBuild();

    // Whether the property is a positive number; for an unset one, whether `defaultValue` is 1.
    bool getPropValue(char* key, int defaultValue);
    // Returns the result of `property_set`.
    int setPropValue(char* key, int value);

private:
    enum class Mode : uint8_t { kLogcat = 1, kDiagnostics = 2, kBoth = 3 };

    ImsLog();

    bool writesTo(Mode output) const { return mMode == output || mMode == Mode::kBoth; }
    bool writesAnything() const { return writesTo(Mode::kLogcat) || writesTo(Mode::kDiagnostics); }

    // Reads the mode, the first time, for `isEnabled`.
    static bool readEnabled();

    static int32_t m_isDebuggableBuild;  // -1 until the constructor has read it
    // Whether the mode writes anything: 1 or 0, or -1 until `readEnabled` has said. Every thread that reads it first
    // stores the same value.
    static inline std::atomic<int8_t> sEnabled{-1};
    const Mode mMode;
};
