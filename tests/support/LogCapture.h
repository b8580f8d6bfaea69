#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/Inbox.h"

// Collects the logcat lines of all threads while it lives. One at a time.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();

    // The number of lines that hold `text`.
    size_t count(std::string_view text) const;
    bool contains(std::string_view text) const { return count(text) > 0; }
    [[nodiscard]] bool waitFor(std::string_view text) const;

    std::vector<std::string> lines() const { return mLines.all(); }
    void clear() { mLines.take(); }

private:
    Inbox<std::string> mLines;
};
