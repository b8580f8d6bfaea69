// What the fuzzers share.
#pragma once

#include <string_view>

// Each fuzzer defines these: the value of "vendor.ims.logging" that it runs with, and the work on one input.
extern const char kLoggingMode[];
void fuzz(std::string_view input);

// Runs once, before anything else and so before anything has logged. A fuzzer may define it; by default it does
// nothing.
void beforeLogging();

// Reports a finding unless `holds`.
void require(bool holds, const char* promise);
