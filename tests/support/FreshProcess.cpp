#include "support/FreshProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

namespace {

[[noreturn]] void runAndExit(const std::function<void()>& body) {
    body();
    // GoogleTest prints nothing in a child; the parent shows what it writes to standard error.
    const testing::TestResult& result = *testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result.total_part_count(); ++i) {
        std::cerr << result.GetTestPartResult(i);
    }
    std::exit(result.Failed() ? EXIT_FAILURE : EXIT_SUCCESS);
}

}  // namespace

void runInFreshProcess(const std::function<void()>& body) {
    EXPECT_EXIT(runAndExit(body), testing::ExitedWithCode(EXIT_SUCCESS), "");
}
