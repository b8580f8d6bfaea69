// Logging never changes what a NOTIFY delivers or how it is answered: the answers and callbacks of both services with
// logging as a device has it (this process) equal those with logging off (a process of its own).

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "android/properties.h"
#include "support/FreshProcess.h"
#include "support/NotifyContents.h"
#include "uce/ServiceNames.h"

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

constexpr size_t kPeerShapes = 7;

// Documents as peers write them, and elements where a parent refuses them: with logging off the reader passes over the
// tags that change nothing, and lets a tree go with its arena.
std::string peerDocument(size_t shape) {
    using namespace uce::service;
    const std::string chat = sample::tuple("tel:+15550100", kChatSession, kVersion2);
    const std::string video = sample::tuple("tel:+15550100", kMmtel, kVersion1,
                                            "<caps:audio>true</caps:audio><caps:video>true</caps:video><caps:duplex>"
                                            "<caps:supported><caps:full/><caps:half/></caps:supported></caps:duplex>");
    const std::string bare =
        "<tuple id=\"b\"><status><basic>open</basic></status><service-description>"
        "<service-id>" +
        std::string(kChatSession) +
        "</service-id><version>2.0</version>"
        "<description>chat</description></service-description><servcaps><audio>false</audio>"
        "<video>true</video></servcaps><contact>sip:b@example.com</contact>"
        "<timestamp>2024-01-01T00:00:00Z</timestamp></tuple>";
    const std::string shapes[] = {
        chat + video,
        bare,
        "<rpid:person><rpid:activities><rpid:on-the-phone><rpid:note>deep</rpid:note></rpid:on-the-phone>"
        "</rpid:activities></rpid:person>" +
            chat,
        "<sd:session-data>" + chat + "</sd:session-data>" + video,
        "<op:willingness><op:basic>open</op:basic></op:willingness><tuple id=\"o\"><op:service-id>x</op:service-id>"
        "<status><basic>open</basic><op:version>1.0</op:version></status><caps:video>true</caps:video>"
        "<basic>closed</basic><contact>sip:o@example.com</contact><full/></tuple>" +
            chat,
        "<presence entity=\"sip:inner@example.com\">" + chat + "</presence>" + video,
        chat + chat + "<note>twice</note>",
    };
    return sample::pidf("tel:+15550100", shapes[shape]);
}

class PeerDocumentLogging : public testing::TestWithParam<std::tuple<size_t, bool, Service>> {};

TEST_P(PeerDocumentLogging, ChangesNothingOfWhatItBrings) {
    const size_t shape = std::get<0>(GetParam());
    const bool gzipped = std::get<1>(GetParam());
    expectTheSameWithoutLogging(std::get<2>(GetParam()), [&] {
        const std::string document = peerDocument(shape);
        return gzipped ? sample::gzipNotify(sample::kPidfType, document)
                       : sample::plainNotify(sample::kPidfType, document);
    });
}

INSTANTIATE_TEST_SUITE_P(EachShape, PeerDocumentLogging,
                         testing::Combine(testing::Range<size_t>(0, kPeerShapes), testing::Bool(),
                                          testing::Values(Service::kPerSim, Service::kPerSlot)),
                         [](const testing::TestParamInfo<PeerDocumentLogging::ParamType>& param) {
                             return std::to_string(std::get<0>(param.param)) +
                                    (std::get<1>(param.param) ? "_gzipped_" : "_plain_") +
                                    serviceName(std::get<2>(param.param));
                         });

// A list whose documents are those above, and whose resources have several instances.
class ListOfPeerDocumentsLogging : public testing::TestWithParam<Service> {};

TEST_P(ListOfPeerDocumentsLogging, ChangesNothingOfWhatItBrings) {
    expectTheSameWithoutLogging(GetParam(), [] {
        std::vector<sample::Part> parts(1);
        std::string resources;
        for (size_t shape = 0; shape < kPeerShapes; ++shape) {
            const std::string cid = "peer" + std::to_string(shape) + "@example.com";
            resources += "  <resource uri=\"" + sample::contactUri(shape) +
                         "\"><instance id=\"a\" state=\"pending\"/><instance id=\"b\" state=\"active\" cid=\"" + cid +
                         "\"/></resource>\n";
            parts.push_back(sample::pidfPart(cid, peerDocument(shape)));
        }
        parts.front() = sample::rlmiPart(sample::rlmi(resources));
        return sample::gzipNotify(sample::kListType, sample::multipart(parts));
    });
}

INSTANTIATE_TEST_SUITE_P(EachService, ListOfPeerDocumentsLogging, testing::Values(Service::kPerSim, Service::kPerSlot),
                         [](const testing::TestParamInfo<Service>& param) { return serviceName(param.param); });

// Documents that the reader refuses, or whose entity only a reading of the whole document can tell: one whose root is
// no presence element but holds one, one that nests deeper than the reader's stack, and some that do not decode.
class ListOfOddDocumentsLogging : public testing::TestWithParam<Service> {};

TEST_P(ListOfOddDocumentsLogging, ChangesNothingOfWhatItBrings) {
    expectTheSameWithoutLogging(GetParam(), [] {
        std::string deep = "<presence entity=\"sip:deep@example.com\">";
        for (int i = 0; i < 120; ++i) {
            deep += "<tuple>";
        }
        for (int i = 0; i < 120; ++i) {
            deep += "</tuple>";
        }
        deep += "</presence>";
        const std::string documents[] = {
            "<tuple><presence entity=\"sip:below@example.com\"/></tuple>",
            deep,
            "<p:presence entity=\"sip:open@example.com\"><tuple>",
            "<presence entity=\"sip:bad@example.com\"><tuple></status></presence>",
            "<presence entity=\"a\" entity=\"sip:last@example.com\"/>",
            "<x:y:presence entity=\"sip:prefixes@example.com\"/>",
        };
        std::vector<sample::Part> parts(1);
        std::string resources;
        for (size_t i = 0; i < std::size(documents); ++i) {
            const std::string cid = "odd" + std::to_string(i) + "@example.com";
            resources += sample::resource(sample::contactUri(i), cid);
            parts.push_back(sample::pidfPart(cid, documents[i]));
        }
        parts.front() = sample::rlmiPart(sample::rlmi(resources));
        return sample::gzipNotify(sample::kListType, sample::multipart(parts));
    });
}

INSTANTIATE_TEST_SUITE_P(EachService, ListOfOddDocumentsLogging, testing::Values(Service::kPerSim, Service::kPerSlot),
                         [](const testing::TestParamInfo<Service>& param) { return serviceName(param.param); });

}  // namespace
