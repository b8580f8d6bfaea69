// Logging never changes what a NOTIFY delivers or how it is answered: the answers and callbacks of both services with
// logging as a device has it (this process) equal those with logging off (a process of its own).

#include <functional>
#include <iostream>
#include <sstream>
#include <utility>

#include "android/properties.h"
#include "notify/NotifyFixture.h"
#include "support/FreshProcess.h"
#include "support/NotifyContents.h"

namespace {

using Notifies = std::vector<std::pair<std::string, UCE_IND_NOTIFYMSGRECEIVED>>;

constexpr std::string_view kOutcome = "outcome: ";

std::string contentsOf(const SimClient::Delivery& delivery) {
    clients::Contents call("sim", delivery.list, delivery.contacts);
    call.addNumbers(delivery.isList);
    return call.str();
}

std::string contentsOf(const SlotClient::Delivery& delivery) {
    clients::Contents call("slot", delivery.status, delivery.contacts);
    call.addNumbers(delivery.isList, delivery.userData);
    return call.str();
}

// The answer of each service to each NOTIFY, and what it delivered: its size and a digest of it.
std::vector<std::string> outcomes(const Notifies& notifies) {
    struct Services final : NotifyFixture {
        void TestBody() override {}
        using NotifyFixture::log;
    } services;
    std::vector<std::string> lines;
    for (const auto& [name, notify] : notifies) {
        for (const eInstanceID2 instance : {NotifyFixture::kSim, NotifyFixture::kSlot}) {
            const int code = services.answer(instance, notify);
            std::string delivered;
            size_t deliveries = 0;
            const auto take = [&](const auto& client) {
                for (const auto& delivery : client->deliveries.take()) {
                    delivered += contentsOf(delivery) + '\n';
                    ++deliveries;
                }
            };
            instance == NotifyFixture::kSim ? take(services.simClient) : take(services.slotClient);
            services.log.clear();
            std::ostringstream line;
            line << name << " into " << (instance == NotifyFixture::kSim ? "the per-SIM" : "the per-slot")
                 << " service: " << code << ", " << deliveries << " deliveries of " << delivered.size()
                 << " bytes, digest " << std::hash<std::string>()(delivered);
            lines.push_back(line.str());
        }
    }
    return lines;
}

void expectTheSameWithoutLogging(const std::function<Notifies()>& make) {
    const std::string withoutLogging = standardErrorOfFreshProcess([&] {
        property_set("vendor.ims.logging", "0");
        for (const std::string& line : outcomes(make())) {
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
    EXPECT_EQ(outcomes(make()), expected);
}

// The hostile NOTIFYs for which `wanted` holds.
Notifies hostile(const std::function<bool(const sample::Hostile&)>& wanted) {
    Notifies notifies;
    for (sample::Hostile& shape : sample::hostileNotifies()) {
        if (wanted(shape)) {
            notifies.emplace_back(shape.name, std::move(shape.notify));
        }
    }
    return notifies;
}

bool isList(const sample::Hostile& shape) {
    return shape.notify.contentType == sample::kListType;
}

bool isOfUnknownElements(const sample::Hostile& shape) {
    return shape.name.find("unknown") != std::string::npos;
}

// Each test sends few NOTIFYs, so that none runs long under the sanitizers.

TEST(NotifyLogging, ChangesNothingOfWhatADocumentOfUnknownElementsBrings) {
    expectTheSameWithoutLogging(
        [] { return hostile([](const auto& shape) { return !isList(shape) && isOfUnknownElements(shape); }); });
}

TEST(NotifyLogging, ChangesNothingOfWhatADocumentOfKnownElementsBrings) {
    expectTheSameWithoutLogging(
        [] { return hostile([](const auto& shape) { return !isList(shape) && !isOfUnknownElements(shape); }); });
}

TEST(NotifyLogging, ChangesNothingOfWhatAHostileListBrings) {
    expectTheSameWithoutLogging([] { return hostile(isList); });
}

TEST(NotifyLogging, ChangesNothingOfWhatALongListBrings) {
    expectTheSameWithoutLogging([] {
        Notifies notifies;
        for (const size_t contacts : {250, 546, 555, 580, 600, 635}) {
            notifies.emplace_back(std::to_string(contacts) + " contacts", listNotify(sample::listParts(contacts)));
        }
        return notifies;
    });
}

}  // namespace
