// What the fuzzers share.
#pragma once

#include <string_view>

// Each fuzzer defines this.
void fuzz(std::string_view input);

// Reports a finding unless `holds`.
void require(bool holds, const char* promise);
