// The module's main road: a gzipped list NOTIFY, from the modem's indication to the per-SIM listener's last batch.

#define ZLIB_CONST
#include <benchmark/benchmark.h>
#include <expat.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "android/properties.h"
#include "bench/HeapMeter.h"
#include "host/SampleNotify.h"
#include "imsframework/DaemonBaseImpl.h"
#include "modem/ModemControl.h"
#include "support/CapabilityClients.h"
#include "uce/PresenceServiceImpl.h"

namespace {

constexpr eInstanceID2 kInstance = 1;
constexpr size_t kContacts = 250;
constexpr size_t kFewContacts = 40;
constexpr size_t kManyContacts = 400;

void require(bool holds, const char* expectation) {
    if (!holds) {
        std::fprintf(stderr, "rcs-bench: expected %s\n", expectation);
        std::exit(EXIT_FAILURE);
    }
}

struct ContactCounter final : clients::SimPresence {
    ndk::ScopedAStatus onListContactCapInfoReceived(const uceaidlservice::PresRlmiInfo& /*list*/,
                                                    const std::vector<uceaidlservice::PresResInfo>& batch) override {
        for (const auto& contact : batch) {
            complete += contact.tuples.size() == sample::kTuplesPerContact ? 1 : 0;
        }
        return ndk::ScopedAStatus::ok();
    }

    size_t complete = 0;
};

// One NOTIFY, and a service to take it.
class Workload {
public:
    explicit Workload(size_t contacts) : mContacts(contacts), mBody(sample::multipart(sample::listParts(contacts))) {
        mIndication.attach(sample::gzipNotify(sample::kListType, mBody));
        mService->addListener(0, mClient, 0, static_cast<int>(uce::ListenerOrigin::kAdded));
    }

    size_t inflatedSize() const { return mBody.size(); }

    void run() {
        mService->NotifyIpcIndication(&mIndication);
        require(std::exchange(mClient->complete, 0) == mContacts, "every contact to arrive with its tuples");
        require(mModem.takeRequests().size() == 1, "one answer");
    }

private:
    const size_t mContacts;
    const std::string mBody;
    RcsIpcIndication mIndication = makeIndication(kInstance, IndicationType::kNotify);
    ModemControl mModem;
    DaemonBaseImpl mLoop;
    const std::shared_ptr<ContactCounter> mClient = ndk::SharedRefBase::make<ContactCounter>();
    const std::shared_ptr<PresenceServiceImpl> mService =
        ndk::SharedRefBase::make<PresenceServiceImpl>(kInstance, mModem.proxy(), &mLoop);
};

void notify(benchmark::State& state) {
    Workload workload(state.range(0));
    for ([[maybe_unused]] auto iteration : state) {
        workload.run();
    }
}

void inflateInto(std::string& out, const std::string& gzipped) {
    constexpr int kGzipWindowBits = 16 + MAX_WBITS;
    z_stream stream{};
    require(inflateInit2(&stream, kGzipWindowBits) == Z_OK, "zlib to start");
    stream.next_in = reinterpret_cast<const Bytef*>(gzipped.data());
    stream.avail_in = gzipped.size();
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = out.size();
    require(inflate(&stream, Z_FINISH) == Z_STREAM_END, "the body to inflate");
    inflateEnd(&stream);
}

// The least that anyone must do: inflate into a buffer that is ready, and tokenize documents that are already split,
// with one parser and no handlers.
void baseline(benchmark::State& state) {
    const std::vector<sample::Part> parts = sample::listParts(state.range(0));
    std::string body = sample::multipart(parts);
    const std::string gzipped = sample::gzip(body);
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr),
                                                                              XML_ParserFree);
    for ([[maybe_unused]] auto iteration : state) {
        inflateInto(body, gzipped);
        for (const sample::Part& part : parts) {
            XML_ParserReset(parser.get(), nullptr);
            const auto status = XML_Parse(parser.get(), part.body.data(), static_cast<int>(part.body.size()), XML_TRUE);
            require(status == XML_STATUS_OK, "expat to accept every document");
        }
    }
}

BENCHMARK(notify)->Arg(kFewContacts)->Arg(kContacts)->Arg(kManyContacts)->Unit(benchmark::kMillisecond);
BENCHMARK(baseline)->Arg(kContacts)->Unit(benchmark::kMillisecond);

// Shows the medians and keeps them.
class Medians final : public benchmark::ConsoleReporter {
public:
    Medians() : ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.aggregate_name == "median") {
                mTimes[run.run_name.str()] = run.GetAdjustedRealTime();
                ConsoleReporter::ReportRuns({run});
            }
        }
    }

    double of(const std::string& name, size_t contacts) { return mTimes[name + '/' + std::to_string(contacts)]; }

private:
    std::map<std::string, double> mTimes;
};

}  // namespace

int main() {
    property_set("vendor.ims.logging", "0");

    // Interleaved repetitions let a busy machine slow both sides of a ratio alike.
    std::string options[] = {"rcs-bench", "--benchmark_repetitions=15", "--benchmark_min_time=0.1",
                             "--benchmark_enable_random_interleaving=true"};
    std::vector<char*> argv;
    for (std::string& option : options) {
        argv.push_back(option.data());
    }
    int argc = static_cast<int>(argv.size());
    benchmark::Initialize(&argc, argv.data());
    Medians times;
    benchmark::RunSpecifiedBenchmarks(&times);

    Workload workload(kContacts);
    const auto peakHeap = static_cast<double>(peakHeapOf([&] { workload.run(); }));
    std::printf("\n%zu contacts inflate to %zu bytes.\n", kContacts, workload.inflatedSize());
    std::printf("notify_vs_baseline %.2f\n", times.of("notify", kContacts) / times.of("baseline", kContacts));
    std::printf("growth_400_vs_40 %.2f\n", times.of("notify", kManyContacts) / times.of("notify", kFewContacts));
    std::printf("peak_heap_vs_body %.2f\n", peakHeap / static_cast<double>(workload.inflatedSize()));
}
