// A whole NOTIFY, into both presence services. The input is a line each for the packing, the Content-Type and the
// Subscription-State, and then the body. The packings: "compress" has the body gzipped here, "gzip" only claims that
// it is, "overlong" announces a byte too many, "short" a byte too few, and anything else is plain.

#include <memory>

#include "android/LogControl.h"
#include "diag/DiagControl.h"
#include "fuzz/Fuzzing.h"
#include "host/SampleNotify.h"
#include "imsframework/TextFields.h"
#include "support/PresencePair.h"

namespace {

constexpr eInstanceID2 kSlot = PresencePair::kSlot;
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

}  // namespace

// As on a device: logcat and the diagnostics channel.
const char kLoggingMode[] = "3";

void fuzz(std::string_view input) {
    static auto* const lines = new LineCounts;
    static auto* const services = new PresencePair;
    static uint32_t transactions = 0;

    const auto deliver = [&](const std::shared_ptr<uce::ModemClient>& service, Inbox<std::string>& callbacks) {
        // A NOTIFY of its own for each service: the services of an instance answer one NOTIFY once between them.
        auto notify = notifyOf(input);
        notify.transactionId = ++transactions;
        auto indication = with(makeIndication(kSlot, IndicationType::kNotify), std::move(notify));
        lines->reset();
        services->deliver(service, indication);
        require(lines->withinBound(), "a NOTIFY writes at most 250,000 lines to each output");
        const auto answers = services->modem.takeRequests();
        require(answers.size() == 1 && sample::answerCode(answers[0]) != 0, "a NOTIFY gets exactly one answer");
        constexpr uint16_t kOk = 200;
        require(callbacks.take().empty() != (sample::answerCode(answers[0]) == kOk),
                "a NOTIFY is accepted exactly when it is delivered");
    };
    deliver(services->perSim, services->simClient->calls);
    deliver(services->perSlot, services->slotClient->calls);
}
