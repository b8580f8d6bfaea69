// Logging never changes what a NOTIFY delivers or how it is answered: the answers and callbacks of both services with
// logging as a device has it (this process) equal those with logging off (a process of its own).

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <sstream>

#include "android/properties.h"
#include "support/FreshProcess.h"
#include "support/NotifyContents.h"

namespace {

constexpr std::string_view kOutcome = "outcome: ";

// The answers of each service to `notify`, and a digest of what it delivered.
std::vector<std::string> outcomesOf(const UCE_IND_NOTIFYMSGRECEIVED& notify) {
    clients::RecordedPresence services;
    std::vector<std::string> lines;
    for (const auto& [name, service] :
         {std::pair<const char*, RcsRespIndListener*>{"per-SIM", services.pair.perSim.get()},
          {"per-slot", services.pair.perSlot.get()}}) {
        const clients::RecordedPresence::Outcome outcome = services.deliver(*service, notify);
        std::ostringstream line;
        line << name << ": answers";
        for (const uint16_t code : outcome.answers) {
            line << ' ' << code;
        }
        line << ", " << outcome.contents.size() << " bytes delivered, digest "
             << std::hash<std::string>()(outcome.contents);
        lines.push_back(line.str());
    }
    return lines;
}

// `make` makes the NOTIFY in each process.
void expectTheSameWithoutLogging(const std::function<UCE_IND_NOTIFYMSGRECEIVED()>& make) {
    const std::string withoutLogging = standardErrorOfFreshProcess([&] {
        property_set("vendor.ims.logging", "0");
        for (const std::string& line : outcomesOf(make())) {
            std::cerr << kOutcome << line << '\n';
        }
    });
    std::vector<std::string> expected;
    std::istringstream lines(withoutLogging);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(kOutcome)) {
            expected.push_back(line.substr(kOutcome.size()));
        }
    }
    EXPECT_EQ(outcomesOf(make()), expected);
}

// One NOTIFY a test, so that none runs long under the sanitizers.

class HostileNotifyLogging : public testing::TestWithParam<std::string> {};

TEST_P(HostileNotifyLogging, ChangesNothingOfWhatItBrings) {
    expectTheSameWithoutLogging([] { return sample::hostileNotify(GetParam()); });
}

// A test's name of the shape's: its letters and digits, and '_' for any other byte.
std::string testNameOf(const testing::TestParamInfo<std::string>& shape) {
    std::string name = shape.param;
    for (char& c : name) {
        const bool isAlphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        c = isAlphanumeric ? c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(EachShape, HostileNotifyLogging, testing::ValuesIn(sample::hostileNames()), testNameOf);

// A list of more contacts than the lines of a NOTIFY could once tell of.
class ListNotifyLogging : public testing::TestWithParam<size_t> {};

TEST_P(ListNotifyLogging, ChangesNothingOfWhatItBrings) {
    expectTheSameWithoutLogging(
        [] { return sample::gzipNotify(sample::kListType, sample::multipart(sample::listParts(GetParam()))); });
}

INSTANTIATE_TEST_SUITE_P(OfContacts, ListNotifyLogging, testing::Values(250, 546, 555, 580, 600, 635));

}  // namespace
