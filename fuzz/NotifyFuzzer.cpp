// A whole NOTIFY, into both presence services. The input is a line each for the packing, the Content-Type and the
// Subscription-State, and then the body. The packings: "compress" has the body gzipped here, "gzip" only claims that
// it is, "overlong" announces a byte too many, "short" a byte too few, and anything else is plain.
//
// A twin of this process, with logging off, handles each input too: the answers and callbacks must be the same.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "android/LogControl.h"
#include "android/properties.h"
#include "diag/DiagControl.h"
#include "fuzz/Fuzzing.h"
#include "host/SampleNotify.h"
#include "imsframework/TextFields.h"
#include "support/NotifyContents.h"

namespace {

constexpr size_t kMaxBodyLength = 60000;  // leaves room for gzip's own bytes

UCE_IND_NOTIFYMSGRECEIVED notifyOf(std::string_view input) {
    const std::string_view packing = takeField(input, '\n');
    const std::string_view type = takeField(input, '\n');
    const std::string_view state = takeField(input, '\n');
    const std::string_view body = input.substr(0, kMaxBodyLength);

    auto notify = packing == "compress" ? sample::gzipNotify(type, body) : sample::plainNotify(type, body);
    notify.isGzip |= packing == "gzip" ? 1 : 0;
    notify.bodyLength += packing == "overlong" ? 1 : 0;
    notify.bodyLength -= packing == "short" && notify.bodyLength != 0 ? 1 : 0;
    notify.subscriptionState = state;
    return notify;
}

// No NOTIFY writes more than this many lines to either output.
constexpr size_t kMostLines = 250'000;

// Counts the lines of both outputs, which are written on the fuzzing thread alone.
struct LineCounts {
    LineCounts() {
        logcat::setSink([this](const logcat::Line&) { ++logcat; });
        diag::setSink([this](const diag::Record&) { ++diagnostics; });
    }

    void reset() { logcat = diagnostics = 0; }
    bool withinBound() const { return logcat <= kMostLines && diagnostics <= kMostLines; }

    size_t logcat = 0;
    size_t diagnostics = 0;
};

// Hands `input` to both services, checks what each does with it, and returns their answers and callbacks, whole.
std::string handle(clients::RecordedPresence& services, std::string_view input, LineCounts* lines) {
    std::string outcome;
    for (const std::shared_ptr<uce::ModemClient>& service :
         {std::shared_ptr<uce::ModemClient>(services.pair.perSim),
          std::shared_ptr<uce::ModemClient>(services.pair.perSlot)}) {
        if (lines != nullptr) {
            lines->reset();
        }
        const auto [answers, delivered, contents] = services.deliver(service, notifyOf(input));
        require(lines == nullptr || lines->withinBound(), "a NOTIFY writes at most 250,000 lines to each output");
        require(answers.size() == 1 && answers[0] != 0, "a NOTIFY gets exactly one answer");
        constexpr uint16_t kOk = 200;
        require(delivered == (answers[0] == kOk), "a NOTIFY is accepted exactly when it is delivered");
        outcome += std::to_string(answers[0]) + '\n' + contents;
    }
    return outcome;
}

// The twin, with logging off.
std::string handleWithoutLogging(std::string_view input) {
    static clients::RecordedPresence* const services = [] {
        property_set("vendor.ims.logging", "0");
        return new clients::RecordedPresence;
    }();
    return handle(*services, input, nullptr);
}

}  // namespace

// As on a device: logcat and the diagnostics channel.
const char kLoggingMode[] = "3";

void beforeLogging() {
    startTwin(handleWithoutLogging);
}

void fuzz(std::string_view input) {
    static auto* const lines = new LineCounts;
    static auto* const services = new clients::RecordedPresence;

    sendToTwin(input);
    const std::string logged = handle(*services, input, lines);
    require(logged == twinOutcome(), "a NOTIFY is answered and delivered alike, whatever the logging");
}
