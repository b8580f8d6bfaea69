/*
 * Formats log lines for the process-wide sink and keeps the system properties in one map under a
 * mutex. The two halves share no state. A property stays until the same key is set again.
 */
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "Sink.h"
#include "android/LogControl.h"
#include "android/log.h"
#include "android/properties.h"

namespace {

constexpr size_t kLogLineSize = 1024;

struct Properties {
    std::mutex mutex;  // guards values
    std::map<std::string, std::string> values;
};

Properties& properties() {
    static auto* const table = new Properties;
    return *table;
}

}  // namespace

void logcat::setSink(std::function<void(const Line&)> sink) {
    Sink<Line>::instance().set(std::move(sink));
}

// NOLINTNEXTLINE(bugprone-reserved-identifier): the platform's own name
int __android_log_print(int priority, const char* tag, const char* format, ...) {
    char text[kLogLineSize];
    va_list args;
    va_start(args, format);
    // A longer line is cut to 1023 characters, since the NUL takes the last byte.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Sink<logcat::Line>::instance().write({priority, tag, text});
    return 1;
}

int property_get(const char* key, char* value, const char* defaultValue) {
    const std::lock_guard lock(properties().mutex);
    const auto found = properties().values.find(key);
    // An empty value stays in the map but reads like a missing key, so setting "" brings back the
    // caller's default.
    const bool isSet = found != properties().values.end() && !found->second.empty();
    std::snprintf(value, PROPERTY_VALUE_MAX, "%s", isSet ? found->second.c_str() : defaultValue);
    return static_cast<int>(std::strlen(value));
}

int property_set(const char* key, const char* value) {
    // 91 characters and their NUL just fit the 92 bytes; 92 characters are refused.
    if (std::strlen(value) >= PROPERTY_VALUE_MAX) {
        return -1;
    }
    const std::lock_guard lock(properties().mutex);
    properties().values[key] = value;
    return 0;
}
