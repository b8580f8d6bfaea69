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

std::string standardErrorOfFreshProcess(const std::function<void()>& body) {
    // Matches any text, and keeps it.
    class Keeper final : public testing::MatcherInterface<const std::string&> {
    public:
        explicit Keeper(std::string& kept) : mKept(kept) {}
        bool MatchAndExplain(const std::string& text, testing::MatchResultListener* /*listener*/) const override {
            mKept = text;
            return true;
        }
        void DescribeTo(std::ostream* out) const override { *out << "any text"; }

    private:
        std::string& mKept;
    };
    std::string written;
    EXPECT_EXIT(runAndExit(body), testing::ExitedWithCode(EXIT_SUCCESS), testing::MakeMatcher(new Keeper(written)));
    return written;
}
