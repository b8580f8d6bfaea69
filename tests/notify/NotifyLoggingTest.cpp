// Logging never changes what a NOTIFY delivers or how it is answered: the answers and callbacks of both services with
// logging as a device has it (this process) equal those with logging off (a process of its own).

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <tuple>

#include "android/properties.h"
#include "support/FreshProcess.h"
#include "support/NotifyContents.h"

namespace {

constexpr std::string_view kOutcome = "outcome: ";

enum class Service { kPerSim, kPerSlot };

// The answers of a service to `notify`, and a digest of what it delivered.
std::string outcomeOf(Service which, const UCE_IND_NOTIFYMSGRECEIVED& notify) {
    clients::RecordedPresence services;
    const std::shared_ptr<uce::ModemClient> service = which == Service::kPerSim
                                                          ? std::shared_ptr<uce::ModemClient>(services.pair.perSim)
                                                          : std::shared_ptr<uce::ModemClient>(services.pair.perSlot);
    const clients::RecordedPresence::Outcome outcome = services.deliver(service, notify);
    std::ostringstream line;
    line << "answers";
    for (const uint16_t code : outcome.answers) {
        line << ' ' << code;
    }
    line << ", " << outcome.contents.size() << " bytes delivered, digest "
         << std::hash<std::string>()(outcome.contents);
    return line.str();
}

// `make` makes the NOTIFY in each process.
void expectTheSameWithoutLogging(Service service, const std::function<UCE_IND_NOTIFYMSGRECEIVED()>& make) {
    const std::string withoutLogging = standardErrorOfFreshProcess([&] {
        property_set("vendor.ims.logging", "0");
        std::cerr << kOutcome << outcomeOf(service, make()) << '\n';
    });
    std::string expected;
    std::istringstream lines(withoutLogging);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(kOutcome)) {
            expected = line.substr(kOutcome.size());
        }
    }
    EXPECT_EQ(outcomeOf(service, make()), expected);
}

// One NOTIFY into one service a test, so that none runs long under the sanitizers.

std::string serviceName(Service service) {
    return service == Service::kPerSim ? "PerSim" : "PerSlot";
}

class HostileNotifyLogging : public testing::TestWithParam<std::tuple<std::string, Service>> {};

TEST_P(HostileNotifyLogging, ChangesNothingOfWhatItBrings) {
    const std::string& shape = std::get<0>(GetParam());
    expectTheSameWithoutLogging(std::get<1>(GetParam()), [&] { return sample::hostileNotify(shape); });
}

// The shape's letters and digits, '_' for any other byte, and the service.
std::string testNameOf(const testing::TestParamInfo<HostileNotifyLogging::ParamType>& param) {
    std::string name = std::get<0>(param.param);
    for (char& c : name) {
        const bool isAlphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        c = isAlphanumeric ? c : '_';
    }
    return name + '_' + serviceName(std::get<1>(param.param));
}

INSTANTIATE_TEST_SUITE_P(EachShape, HostileNotifyLogging,
                         testing::Combine(testing::ValuesIn(sample::hostileNames()),
                                          testing::Values(Service::kPerSim, Service::kPerSlot)),
                         testNameOf);

// A list of more contacts than the lines of a NOTIFY could once tell of.
class ListNotifyLogging : public testing::TestWithParam<std::tuple<size_t, Service>> {};

TEST_P(ListNotifyLogging, ChangesNothingOfWhatItBrings) {
    const size_t contacts = std::get<0>(GetParam());
    expectTheSameWithoutLogging(std::get<1>(GetParam()), [&] {
        return sample::gzipNotify(sample::kListType, sample::multipart(sample::listParts(contacts)));
    });
}

INSTANTIATE_TEST_SUITE_P(OfContacts, ListNotifyLogging,
                         testing::Combine(testing::Values(250, 546, 555, 580, 600, 635),
                                          testing::Values(Service::kPerSim, Service::kPerSlot)),
                         [](const testing::TestParamInfo<ListNotifyLogging::ParamType>& param) {
                             return std::to_string(std::get<0>(param.param)) + '_' +
                                    serviceName(std::get<1>(param.param));
                         });

}  // namespace
