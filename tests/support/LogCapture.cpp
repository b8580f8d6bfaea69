#include "support/LogCapture.h"

#include "android/LogControl.h"

namespace {

auto holds(std::string_view text) {
    return [text](const std::string& line) { return line.find(text) != std::string::npos; };
}

}  // namespace

LogCapture::LogCapture() {
    logcat::setSink([this](const logcat::Line& line) { mLines.add(line.text); });
}

LogCapture::~LogCapture() {
    logcat::setSink(nullptr);
}

size_t LogCapture::count(std::string_view text) const {
    const auto captured = lines();
    return std::count_if(captured.begin(), captured.end(), holds(text));
}

bool LogCapture::waitFor(std::string_view text) const {
    return mLines.waitForOne(holds(text));
}
