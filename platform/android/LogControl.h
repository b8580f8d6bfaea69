// For hosts and tests: where the log's lines go.
#pragma once

#include <functional>
#include <string>

namespace logcat {

struct Line {
    int priority = 0;
    std::string tag;
    std::string text;
};

// `sink` gets every later line, on the thread that logs it, one call at a time; it must not log. Without a sink
// lines are dropped. Once this returns, the previous sink is no longer running.
void setSink(std::function<void(const Line&)> sink);

}  // namespace logcat
