#pragma once

#include <functional>
#include <string>

// Runs `body` in a new process, for what can happen only once in one: reading the logging mode, starting the
// module. A failed assertion in it, or a sanitizer's report, fails the calling test.
void runInFreshProcess(const std::function<void()>& body);
// The same, and returns what `body` wrote to standard error.
std::string standardErrorOfFreshProcess(const std::function<void()>& body);
