#include "imsframework/ImsLog.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "android/log.h"
#include "android/properties.h"
#include "daemon/ImsMain.h"
#include "diag/diag.h"
#include "imsframework/LocalLogBuffer.h"

namespace {

constexpr size_t kMaxFileNameLength = 127;
constexpr size_t kMaxMessageLength = 511;
constexpr uint16_t kDiagSubsystemId = 6052;

int numericProperty(const char* key, const char* defaultValue) {
    char value[PROPERTY_VALUE_MAX];
    property_get(key, value, defaultValue);
    return std::atoi(value);
}

const char* baseNameOf(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

thread_local LineBudget* tBudget = nullptr;  // the innermost

// Of a budget's lines, the last fifth is for flow and error lines alone.
constexpr size_t kFlowAndErrorShare = 5;

}  // namespace

LineBudget::LineBudget(size_t passedOverLines, size_t lines)
    : mPassedOverLeft(passedOverLines),
      mLines(lines),
      mDetailLines(lines - lines / kFlowAndErrorShare),
      mOuter(std::exchange(tBudget, this)) {}

LineBudget::~LineBudget() {
    tBudget = mOuter;
}

bool LineBudget::hasRoomFor(int level) const {
    const bool saysWhatWentWrong = level == LogLevel::kFlow || level == LogLevel::kError;
    return mWritten < (saysWhatWentWrong ? mLines : mDetailLines);
}

bool LineBudget::admit(int level) {
    LineBudget* const innermost = tBudget;
    if (innermost == nullptr) {
        return true;
    }
    if (innermost->mPassing) {
        for (const LineBudget* budget = innermost; budget != nullptr; budget = budget->mOuter) {
            if (budget->mPassedOverLeft == 0) {
                ++innermost->mPassedOver;
                return false;
            }
        }
    }
    for (LineBudget* budget = innermost; budget != nullptr; budget = budget->mOuter) {
        if (!budget->hasRoomFor(level)) {
            ++budget->mDropped;
            return false;
        }
    }
    for (LineBudget* budget = innermost; budget != nullptr; budget = budget->mOuter) {
        if (innermost->mPassing) {
            --budget->mPassedOverLeft;
        }
        ++budget->mWritten;
    }
    return true;
}

int32_t ImsLog::m_isDebuggableBuild = -1;

ImsLog::ImsLog() : mMode(static_cast<Mode>(numericProperty("vendor.ims.logging", "3"))) {
    m_isDebuggableBuild = numericProperty("ro.debuggable", "0");
    Telvo_LSM_Init(nullptr);
}

ImsLog& ImsLog::getInstance() {
    static ImsLog instance;
    return instance;
}

bool ImsLog::readEnabled() {
    const bool enabled = getInstance().writesAnything();
    sEnabled.store(enabled ? 1 : 0, std::memory_order_relaxed);
    return enabled;
}

void ImsLog::printLog(int level, const char* file, int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    getInstance().printLogInternal(level, file, line, format, args);
    va_end(args);
}

void ImsLog::printLogText(int level, const char* file, int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    getInstance().printLogInternal(level, file, line, format, args);
    va_end(args);
}

void ImsLog::printLogInternal(int level, const char* file, int line, const char* format, va_list args) {
    if (!writesAnything()) {
        return;
    }
    if (level == LogLevel::kDebug) {
        if (!isDebuggableBuild()) {
            return;
        }
        level = LogLevel::kMilestone;
    }
    if (!LineBudget::admit(level)) {
        return;
    }

    char message[kMaxMessageLength + 1];
    const int prefixLength = std::snprintf(message, sizeof message, "| %ld |", static_cast<long>(gettid()));
    std::vsnprintf(message + prefixLength, sizeof message - prefixLength, format, args);

    const char* baseName = baseNameOf(file);
    if (writesTo(Mode::kLogcat)) {
        printAdb(level, baseName, line, message);
    }
    if (writesTo(Mode::kDiagnostics)) {
        char fileName[kMaxFileNameLength + 1] = "[rovak] |";
        std::strncat(fileName, baseName, kMaxFileNameLength - std::strlen(fileName));
        printTolm(level, fileName, line, message);
    }
}

void ImsLog::printAdb(int level, const char* baseName, int line, char* message) {
    if (level == LogLevel::kFlow || level == LogLevel::kError) {
        getLogBuffInst()->addLogWithTimestamp(std::to_string(level) + " | " + baseName + " | " + std::to_string(line) +
                                              " | " + message);
    }
    __android_log_print(ANDROID_LOG_ERROR, "rovak", "%s | %d | %s", baseName, line, message);
}

void ImsLog::printTolm(int level, const char* fileName, int line, char* message) {
    const DiagMessage record{static_cast<uint16_t>(line), kDiagSubsystemId, static_cast<uint32_t>(level), "%s",
                             fileName};
    msg_sprintf(&record, message);
}

void ImsLog::printUTF(int /*level*/, const char* /*file*/, int /*line*/, char* /*message*/) {}

bool ImsLog::isDebuggableBuild() {
    getInstance();  // reads the property, if nothing has logged yet
    return m_isDebuggableBuild != 0;
}

bool ImsLog::getPropValue(char* key, int defaultValue) {
    return numericProperty(key, defaultValue == 1 ? "1" : "0") > 0;
}

int ImsLog::setPropValue(char* key, int value) {
    return property_set(key, std::to_string(value).c_str());
}
