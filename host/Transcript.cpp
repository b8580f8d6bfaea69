/*
 * Prints the demo's output and matches callbacks to the scene's waits. `callback` appends a name
 * to mUnclaimed and wakes `expect`, which removes the first entry of that name and leaves the
 * others for later calls.
 */
#include "host/Transcript.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::chrono::seconds kPatience{10};

void printLine(std::string_view mark, std::string_view text) {
    std::puts(std::string(mark).append(text).c_str());
    // Flushed line by line, as `std::_Exit` in `fail` need not write out what is still buffered.
    std::fflush(stdout);
}

}  // namespace

void Transcript::heading(std::string_view title) {
    printLine("\n== ", title);
}

void Transcript::call(std::string_view text) {
    printLine("-> ", text);
}

void Transcript::modem(std::string_view text) {
    printLine("   modem: ", text);
}

ndk::ScopedAStatus Transcript::callback(std::string_view name, std::string_view carried) {
    // Printed before the name is listed, so the line is out before a waiting scene goes on.
    printLine("<- ", std::string(name).append("(").append(carried).append(")"));
    const std::lock_guard lock(mMutex);
    mUnclaimed.emplace_back(name);
    mCallbackCame.notify_all();
    return ndk::ScopedAStatus::ok();
}

void Transcript::expect(std::string_view name) {
    std::unique_lock lock(mMutex);
    const auto find = [&] { return std::find(mUnclaimed.begin(), mUnclaimed.end(), name); };
    const bool came = mCallbackCame.wait_for(lock, kPatience, [&] { return find() != mUnclaimed.end(); });
    // Does not return on a timeout, so the erase below has an entry to find.
    require(came, std::string("the callback ").append(name));
    mUnclaimed.erase(find());
}

void Transcript::fail(std::string_view expectation) {
    std::fprintf(stderr, "rcs-host: expected %s\n", std::string(expectation).c_str());
    std::_Exit(EXIT_FAILURE);  // the module's threads may be in the middle of anything
}
