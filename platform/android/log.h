// Stand-in for Android's log. Any thread may call.
#pragma once

inline constexpr int ANDROID_LOG_ERROR = 6;

// NOLINTNEXTLINE(bugprone-reserved-identifier): the platform's own name
extern "C" [[gnu::format(printf, 3, 4)]] int __android_log_print(int priority, const char* tag, const char* format,
                                                                 ...);
