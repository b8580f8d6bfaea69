// What the fuzzers share.
#pragma once

#include <string>
#include <string_view>

// Each fuzzer defines these: the value of "vendor.ims.logging" that it runs with, and the work on one input.
extern const char kLoggingMode[];
void fuzz(std::string_view input);

// Runs once, before anything else and so before anything has logged. A fuzzer may define it; by default it does
// nothing.
void beforeLogging();

// Reports a finding unless `holds`.
void require(bool holds, const char* promise);

// A twin of the fuzzing process, which handles each input too. `startTwin` forks it, from `beforeLogging`, before any
// thread exists; the twin hands each input to `handle` and returns what that makes of it, until this process ends.
using TwinHandler = std::string (*)(std::string_view input);
void startTwin(TwinHandler handle);
// Hands `input` to the twin, which works on it meanwhile; then what it made of it. A twin that is gone is a finding.
void sendToTwin(std::string_view input);
std::string twinOutcome();
