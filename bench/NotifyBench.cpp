// The module's main road: a gzipped list NOTIFY, from the modem's indication to the per-SIM listener's last batch; and
// what the most costly of the hostile NOTIFYs costs. The list is timed with logging off and, in a process of its own,
// with logging as a device has it.

#define ZLIB_CONST
#include <benchmark/benchmark.h>
#include <gmime/gmime.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "android/LogControl.h"
#include "android/properties.h"
#include "bench/HandmadeRoad.h"
#include "bench/HeapMeter.h"
#include "bench/ListShapes.h"
#include "bench/SteadyStack.h"
#include "daemon/DaemonControl.h"
#include "diag/DiagControl.h"
#include "host/SampleNotify.h"
#include "imsframework/DaemonBaseImpl.h"
#include "imsframework/LocalLogBuffer.h"
#include "modem/ModemControl.h"
#include "support/CapabilityClients.h"
#include "support/PresencePair.h"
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

constexpr int kExitUsage = 2;
// The most contacts of a round counted on its own: the benchmark's list NOTIFY of a few more still fits the 65,535
// bytes of a gzipped body.
constexpr size_t kMostContacts = 800;

// What the command line asks for: with no arguments the whole benchmark, or one counted round of a road.
template <typename Road>
struct Request {
    const Road* road = nullptr;  // null for the whole benchmark
    size_t contacts = kContacts;
};

// Reads the command line, where `roads` are those that can be counted, each named by its `flag` and counted inside its
// `function`. For --help it prints the usage and ends the program successfully; an argument that it does not take, or
// a number of contacts that is not a whole number up to kMostContacts, it names on the standard error, before the
// usage, and ends the program with kExitUsage.
template <typename Road, size_t kRoads>
Request<Road> readArguments(int argc, char** argv, const Road (&roads)[kRoads]) {
    const auto usage = [&] {
        const std::string withNumber = " [N]";
        size_t width = 0;
        for (const Road& road : roads) {
            width = std::max(width, std::strlen(road.flag) + withNumber.size());
        }
        std::string text;
        const auto describe = [&](const std::string& form, const std::string& meaning) {
            text += text.empty() ? "usage: rcs-bench " : "       rcs-bench ";
            text += form + std::string(width - std::min(width, form.size()) + 2, ' ') + meaning + '\n';
        };
        describe("", "measure every road, with logging off and on");
        for (const Road& road : roads) {
            describe(road.flag + withNumber, "one counted round of N contacts (" + std::to_string(kContacts) +
                                                 " unless given), in " + road.function);
        }
        describe("--help", "show this and exit");
        return text;
    };
    const auto refuse = [&](const std::string& refusal) {
        std::fprintf(stderr, "rcs-bench: %s\n%s", refusal.c_str(), usage().c_str());
        std::exit(kExitUsage);
    };

    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const auto asksForHelp = [](std::string_view argument) { return argument == "--help" || argument == "-h"; };
    if (std::any_of(arguments.begin(), arguments.end(), asksForHelp)) {
        std::fputs(usage().c_str(), stdout);
        std::exit(EXIT_SUCCESS);
    }
    Request<Road> request;
    if (arguments.empty()) {
        return request;
    }
    const auto named =
        std::find_if(std::begin(roads), std::end(roads), [&](const Road& road) { return arguments[0] == road.flag; });
    if (named == std::end(roads)) {
        refuse("unknown argument '" + std::string(arguments[0]) + "'");
    }
    request.road = named;
    if (arguments.size() > 1) {
        const std::string_view number = arguments[1];
        const char* const end = number.data() + number.size();
        const auto [stop, error] = std::from_chars(number.data(), end, request.contacts);
        if (error != std::errc() || stop != end || request.contacts > kMostContacts) {
            refuse("the number of contacts is a whole number up to " + std::to_string(kMostContacts) + ", not '" +
                   std::string(number) + "'");
        }
    }
    if (arguments.size() > 2) {
        refuse("unexpected argument '" + std::string(arguments[2]) + "'");
    }
    return request;
}

struct ContactCounter final : clients::SimPresence {
    explicit ContactCounter(size_t tuplesPerContact) : tuples(tuplesPerContact) {}

    ndk::ScopedAStatus onListContactCapInfoReceived(const uceaidlservice::PresRlmiInfo& /*list*/,
                                                    const std::vector<uceaidlservice::PresResInfo>& batch) override {
        for (const auto& contact : batch) {
            complete += contact.tuples.size() == tuples ? 1 : 0;
        }
        return ndk::ScopedAStatus::ok();
    }

    const size_t tuples;
    size_t complete = 0;
};

// Per slot: counts the contacts that come with their document and its entity, and writes all that the batches carry
// into `transcript` while it is set.
struct SlotListener final : clients::SlotPresence {
    ndk::ScopedAStatus onSubscriptionInfoReceived(int64_t userData, const rcsuceaidlservice::SubscriptionStatus& status,
                                                  const std::vector<rcsuceaidlservice::SubscriptionInfo>& contacts,
                                                  bool isList) override {
        for (const auto& contact : contacts) {
            complete += !contact.pidf.empty() && !contact.presentityUri.empty() ? 1 : 0;
        }
        if (transcript == nullptr) {
            return ndk::ScopedAStatus::ok();
        }
        std::ostringstream out;
        out << "batch " << userData << ' ' << static_cast<int>(status.state) << " [" << status.terminationReason << "] "
            << isList << ' ' << contacts.size() << '\n';
        for (const auto& contact : contacts) {
            out << " contact [" << contact.presentityUri << "] " << static_cast<int>(contact.status.state) << " ["
                << contact.status.terminationReason << "] [" << contact.pidf << "]\n";
        }
        *transcript += out.str();
        return ndk::ScopedAStatus::ok();
    }

    size_t complete = 0;
    std::string* transcript = nullptr;
};

// All that the lists' batches carry, one line per field.
struct Transcript final : clients::SimPresence {
    ndk::ScopedAStatus onListContactCapInfoReceived(const uceaidlservice::PresRlmiInfo& list,
                                                    const std::vector<uceaidlservice::PresResInfo>& batch) override {
        std::ostringstream out;
        out << "list [" << list.uri << "] " << list.version << ' ' << list.fullState << " [" << list.name << "] "
            << list.requestId << ' ' << static_cast<int>(list.subscriptionState) << ' ' << list.expires << " ["
            << list.terminatedReason << "] " << batch.size() << '\n';
        for (const auto& resource : batch) {
            out << " resource [" << resource.resourceUri << "] [" << resource.name << "] "
                << static_cast<int>(resource.instanceState) << " [" << resource.instanceId << "] [" << resource.reason
                << "] [" << resource.presentityUri << "] " << resource.tuples.size() << '\n';
            for (const auto& tuple : resource.tuples) {
                out << "  tuple [" << tuple.featureTag << "] [" << tuple.contactUri << "] [" << tuple.timestamp << "] ["
                    << tuple.version << "]\n";
            }
        }
        text += out.str();
        return ndk::ScopedAStatus::ok();
    }

    std::string text;
};

// A transaction of its own for each NOTIFY: one that the services of an instance have had is answered once between
// them.
uint32_t nextTransaction() {
    static uint32_t transactions = 0;
    return ++transactions;
}

// One NOTIFY, and a per-SIM service to take it.
class Workload {
public:
    explicit Workload(size_t contacts, const ListShape& shape = kSixTuples)
        : mContacts(contacts),
          mBody(listBody(contacts, shape)),
          mClient(ndk::SharedRefBase::make<ContactCounter>(shape.tuples)) {
        auto notify = listNotify(mBody, shape);
        notify.transactionId = nextTransaction();
        mIndication.attach(std::move(notify));
        mService->addListener(0, mClient, 0, static_cast<int>(uce::ListenerOrigin::kAdded));
    }

    // What a listener is given of one NOTIFY. Once.
    std::string transcript() {
        const auto transcript = ndk::SharedRefBase::make<Transcript>();
        mService->addListener(0, transcript, 1, static_cast<int>(uce::ListenerOrigin::kAdded));
        run();
        return transcript->text;
    }

    const UCE_IND_NOTIFYMSGRECEIVED& record() const { return *mIndication.record<UCE_IND_NOTIFYMSGRECEIVED>(); }
    int32_t requestId() const { return static_cast<int32_t>(mIndication.getRequestId()); }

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
    const std::shared_ptr<ContactCounter> mClient;
    const std::shared_ptr<PresenceServiceImpl> mService =
        ndk::SharedRefBase::make<PresenceServiceImpl>(kInstance, mModem.proxy(), &mLoop);
};

// The slot's services, which a process has once.
PresencePair& slotServices() {
    static PresencePair services(ndk::SharedRefBase::make<clients::SimPresence>(),
                                 ndk::SharedRefBase::make<SlotListener>());
    return services;
}

SlotListener& slotListener() {
    return static_cast<SlotListener&>(*slotServices().slotClient);
}

// One NOTIFY, and the per-slot service to take it.
class SlotWorkload {
public:
    explicit SlotWorkload(size_t contacts, const ListShape& shape = kSixTuples)
        : mContacts(contacts), mNotify(listNotify(listBody(contacts, shape), shape)) {
        mNotify.transactionId = nextTransaction();
        mIndication.attach(UCE_IND_NOTIFYMSGRECEIVED(mNotify));
    }

    // What the listener is given of one NOTIFY. Once.
    std::string transcript() {
        std::string text;
        slotListener().transcript = &text;
        run();
        slotListener().transcript = nullptr;
        return text;
    }

    const UCE_IND_NOTIFYMSGRECEIVED& record() const { return mNotify; }
    // The user data of the request that the NOTIFY answers: of none that the service knows.
    static int64_t userData() { return 0; }

    void run() {
        PresencePair& services = slotServices();
        services.deliver(services.perSlot, mIndication);
        require(std::exchange(slotListener().complete, 0) == mContacts, "every contact to arrive with its document");
        require(services.modem.takeRequests().size() == 1, "one answer");
    }

private:
    const size_t mContacts;
    UCE_IND_NOTIFYMSGRECEIVED mNotify;
    RcsIpcIndication mIndication = makeIndication(PresencePair::kSlot, IndicationType::kNotify);
};

// The same NOTIFY by the road that an engineer would write by hand for it, without bounds or logging.
class Handmade {
public:
    explicit Handmade(size_t contacts, const ListShape& shape = kSixTuples)
        : mContacts(contacts),
          mOurs(contacts, shape),
          mNotify(mOurs.record()),
          mRequestId(mOurs.requestId()),
          mClient(ndk::SharedRefBase::make<ContactCounter>(shape.tuples)) {}

    void run() {
        deliverByHand(mNotify, mRequestId, *mClient);
        require(std::exchange(mClient->complete, 0) == mContacts, "every contact to arrive by hand with its tuples");
    }

    // Whether the listeners of both roads are given the same.
    bool deliversAsOurs() {
        const auto transcript = ndk::SharedRefBase::make<Transcript>();
        deliverByHand(mNotify, mRequestId, *transcript);
        return !transcript->text.empty() && transcript->text == mOurs.transcript();
    }

private:
    const size_t mContacts;
    Workload mOurs;
    const UCE_IND_NOTIFYMSGRECEIVED mNotify;
    const int32_t mRequestId;
    const std::shared_ptr<ContactCounter> mClient;
};

// The same per slot.
class SlotHandmade {
public:
    explicit SlotHandmade(size_t contacts, const ListShape& shape = kSixTuples)
        : mContacts(contacts), mOurs(contacts, shape) {}

    void run() {
        deliverBySlotHand(mOurs.record(), SlotWorkload::userData(), *mClient);
        require(std::exchange(mClient->complete, 0) == mContacts, "every contact to arrive by hand with its document");
    }

    bool deliversAsOurs() {
        std::string text;
        mClient->transcript = &text;
        deliverBySlotHand(mOurs.record(), SlotWorkload::userData(), *mClient);
        mClient->transcript = nullptr;
        return !text.empty() && text == mOurs.transcript();
    }

private:
    const size_t mContacts;
    SlotWorkload mOurs;
    const std::shared_ptr<SlotListener> mClient = ndk::SharedRefBase::make<SlotListener>();
};

// Into `out` from `offset` on.
void inflateInto(std::string& out, const std::string& gzipped, size_t offset = 0) {
    constexpr int kGzipWindowBits = 16 + MAX_WBITS;
    z_stream stream{};
    require(inflateInit2(&stream, kGzipWindowBits) == Z_OK, "zlib to start");
    stream.next_in = reinterpret_cast<const Bytef*>(gzipped.data());
    stream.avail_in = gzipped.size();
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + offset);
    stream.avail_out = out.size() - offset;
    require(inflate(&stream, Z_FINISH) == Z_STREAM_END, "the body to inflate");
    inflateEnd(&stream);
}

// The floor under any road: zlib inflating the body into a buffer that is ready for it.
void inflateOnly(benchmark::State& state) {
    std::string body = sample::multipart(sample::listParts(state.range(0)));
    const std::string gzipped = sample::gzip(body);
    for ([[maybe_unused]] auto iteration : state) {
        inflateInto(body, gzipped);
        benchmark::DoNotOptimize(body.data());
    }
}

// What general libraries do towards the same result: zlib inflates, GMime splits the body and pugixml builds a tree of
// every document. It goes no further: it reads no list, pairs no part with a resource, takes nothing out of the trees
// and delivers nothing.
class Trees {
public:
    explicit Trees(size_t contacts)
        : mContacts(contacts), mHeaders(std::string("Content-Type: ") + sample::kListType + "\r\n\r\n") {
        const std::string body = sample::multipart(sample::listParts(contacts));
        mGzipped = sample::gzip(body);
        mMessage = mHeaders + body;  // the inflated body lands behind the headers
        g_mime_init();
    }

    void run() {
        inflateInto(mMessage, mGzipped, mHeaders.size());
        GMimeStream* stream = g_mime_stream_mem_new_with_buffer(mMessage.data(), mMessage.size());
        GMimeParser* parser = g_mime_parser_new_with_stream(stream);
        GMimeObject* root = g_mime_parser_construct_part(parser, nullptr);
        require(root != nullptr && GMIME_IS_MULTIPART(root), "GMime to find the parts");
        auto* multipart = GMIME_MULTIPART(root);
        const int parts = g_mime_multipart_get_count(multipart);
        require(parts == static_cast<int>(mContacts) + 1, "GMime to find every part");
        for (int i = 0; i < parts; ++i) {
            GMimeObject* part = g_mime_multipart_get_part(multipart, i);
            benchmark::DoNotOptimize(g_mime_object_get_content_id(part));
            GMimeStream* content = g_mime_stream_mem_new();
            g_mime_data_wrapper_write_to_stream(g_mime_part_get_content(GMIME_PART(part)), content);
            GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(content));
            pugi::xml_document document;
            require(document.load_buffer(bytes->data, bytes->len), "pugixml to accept every document");
            g_object_unref(content);
        }
        g_object_unref(root);
        g_object_unref(parser);
        g_object_unref(stream);
    }

private:
    const size_t mContacts;
    const std::string mHeaders;
    std::string mGzipped;
    std::string mMessage;
};

template <typename Road>
void road(benchmark::State& state) {
    Road workload(state.range(0));
    for ([[maybe_unused]] auto iteration : state) {
        workload.run();
    }
}

BENCHMARK(road<Workload>)
    ->Name("notify")
    ->Arg(kFewContacts)
    ->Arg(kContacts)
    ->Arg(kManyContacts)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(inflateOnly)->Name("inflate")->Arg(kContacts)->Unit(benchmark::kMillisecond);
BENCHMARK(road<Trees>)->Name("trees")->Arg(kContacts)->Unit(benchmark::kMillisecond);
BENCHMARK(road<Handmade>)->Name("handmade")->Arg(kContacts)->Unit(benchmark::kMillisecond);

// Keeps, of each benchmark, the fastest of its repetitions in CPU time, and shows it beside the median in real time.
// Other work on the machine only ever adds time, to real time more than to CPU time: the fastest repetition is the
// one that it disturbed least, and the ratios are taken between those.
class FastestRuns final : public benchmark::ConsoleReporter {
public:
    FastestRuns() : ConsoleReporter(OO_None) {}

    bool ReportContext(const Context& context) override {
        const bool reported = ConsoleReporter::ReportContext(context);
        GetErrorStream()
            << "A warning above that the library was built as DEBUG speaks of libbenchmark itself, as the\n"
               "distribution builds it: its own code between the timed batches keeps its checks. What it\n"
               "times, the loops of this program, is built for release.\n";
        return reported;
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                double& fastest = mFastest[run.run_name.str()];
                fastest = fastest == 0 ? run.GetAdjustedCPUTime() : std::min(fastest, run.GetAdjustedCPUTime());
            } else if (run.aggregate_name == "median") {
                ConsoleReporter::ReportRuns({run});
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nThe fastest repetitions, in CPU time:\n");
        for (const auto& [name, time] : mFastest) {
            std::printf("%-20s %8.3f ms\n", name.c_str(), time);
        }
    }

    double of(const std::string& name, size_t contacts) { return mFastest[name + '/' + std::to_string(contacts)]; }

private:
    std::map<std::string, double> mFastest;
};

// What the most costly of the hostile NOTIFYs costs, into either presence service.
struct HostileCost {
    size_t lines = 0;  // on the busier output, with logging as a device has it
    std::string linesShape;
    double seconds = 0;  // likewise
    std::string secondsShape;
    size_t peakHeap = 0;  // with logging off
    std::string peakHeapShape;
};

// One NOTIFY of the list with logging as a device has it: its lines on the busier output, and the fastest of a few.
struct LoggedNotify {
    size_t lines = 0;
    double seconds = 0;
};

struct LoggedCosts {
    HostileCost hostile;
    LoggedNotify list;
};

template <typename Measure>
void deliverEach(PresencePair& services, const std::vector<sample::Hostile>& shapes, Measure measure) {
    uint32_t transactions = 0;
    for (const auto& [name, notify] : shapes) {
        for (const std::shared_ptr<uce::ModemClient>& service : {std::shared_ptr<uce::ModemClient>(services.perSim),
                                                                 std::shared_ptr<uce::ModemClient>(services.perSlot)}) {
            // A NOTIFY of its own for each service: the services of an instance answer one NOTIFY once between them.
            auto own = notify;
            own.transactionId = ++transactions;
            auto indication = with(makeIndication(PresencePair::kSlot, IndicationType::kNotify), std::move(own));
            measure(name, [&] { services.deliver(service, indication); });
            require(services.modem.takeRequests().size() == 1, "one answer to a hostile NOTIFY");
            services.simClient->calls.take();
            services.slotClient->calls.take();
        }
    }
}

// The CPU time of the process so far.
double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Lines and time with logging in its default mode, which a process reads once: so in a process of their own, forked
// before anything has logged. The child writes its findings into `fd`.
void measureLoggedCosts(int fd) {
    property_set("vendor.ims.logging", "3");
    setLogBuffInst(LocalLogBuffer::getInst());  // as the daemon does; not started, so it keeps nothing
    std::atomic<size_t> logcatLines = 0;
    std::atomic<size_t> diagLines = 0;
    logcat::setSink([&](const logcat::Line&) { ++logcatLines; });
    diag::setSink([&](const diag::Record&) { ++diagLines; });
    // The lines that `run` writes on the busier output, and its CPU time, which the benchmarks without logging take
    // too.
    const auto metered = [&](const auto& run) {
        logcatLines = diagLines = 0;
        const double start = cpuSeconds();
        run();
        return std::pair{std::max(logcatLines.load(), diagLines.load()), cpuSeconds() - start};
    };
    HostileCost worst;
    PresencePair services;
    deliverEach(services, sample::hostileNotifies(), [&](const std::string& name, const auto& deliver) {
        const auto [lines, seconds] = metered(deliver);
        if (lines > worst.lines) {
            worst.lines = lines;
            worst.linesShape = name;
        }
        if (seconds > worst.seconds) {
            worst.seconds = seconds;
            worst.secondsShape = name;
        }
    });
    constexpr int kListRuns = 10;
    LoggedNotify list{.lines = 0, .seconds = std::numeric_limits<double>::max()};
    Workload workload(kContacts);
    workload.run();  // to warm up
    for (int run = 0; run < kListRuns; ++run) {
        const auto [lines, seconds] = metered([&] { workload.run(); });
        list.lines = lines;
        list.seconds = std::min(list.seconds, seconds);
    }
    logcat::setSink(nullptr);
    diag::setSink(nullptr);
    dprintf(fd, "%zu\n%s\n%.3f\n%s\n%zu\n%.6f\n", worst.lines, worst.linesShape.c_str(), worst.seconds,
            worst.secondsShape.c_str(), list.lines, list.seconds);
}

LoggedCosts loggedCosts() {
    int ends[2];
    require(pipe(ends) == 0, "a pipe");
    const pid_t child = fork();
    require(child >= 0, "a child process");
    if (child == 0) {
        close(ends[0]);
        measureLoggedCosts(ends[1]);
        _exit(EXIT_SUCCESS);
    }
    close(ends[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, got);
    }
    close(ends[0]);
    int status = 0;
    require(waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0,
            "the measure of the logged costs to succeed");
    std::istringstream lines(text);
    LoggedCosts costs;
    std::string figure;
    std::getline(lines, figure);
    costs.hostile.lines = std::stoul(figure);
    std::getline(lines, costs.hostile.linesShape);
    std::getline(lines, figure);
    costs.hostile.seconds = std::stod(figure);
    std::getline(lines, costs.hostile.secondsShape);
    std::getline(lines, figure);
    costs.list.lines = std::stoul(figure);
    std::getline(lines, figure);
    costs.list.seconds = std::stod(figure);
    return costs;
}

void measurePeakHeap(HostileCost& worst) {
    PresencePair services;
    deliverEach(services, sample::hostileNotifies(), [&](const std::string& name, const auto& deliver) {
        if (const size_t peak = peakHeapOf(deliver); peak > worst.peakHeap) {
            worst.peakHeap = peak;
            worst.peakHeapShape = name;
        }
    });
}

}  // namespace

// For a profiler, which counts what these do: one NOTIFY of the list by our road or by hand, in either mode, or one
// round of the general libraries.
[[gnu::noinline]] void deliverOneNotify(Workload& workload) {
    workload.run();
}

[[gnu::noinline]] void deliverOneByHand(Handmade& workload) {
    workload.run();
}

[[gnu::noinline]] void deliverOneSlotNotify(SlotWorkload& workload) {
    workload.run();
}

[[gnu::noinline]] void deliverOneSlotByHand(SlotHandmade& workload) {
    workload.run();
}

[[gnu::noinline]] void buildOneTrees(Trees& workload) {
    workload.run();
}

namespace {

// The heap that one round of `road` takes, after one round, so that what lasts from one round to the next is not
// counted.
template <typename Road>
HeapUse heapUseOfARound(Road& road) {
    road.run();
    return heapUseOf([&] { road.run(); });
}

// One round to warm up, the profiled one, and then one on which the heap is metered, so that the meter costs the
// profiled round nothing.
template <typename Road, typename... Shape>
int profileOnce(void (*profiled)(Road&), const char* blocksLine, size_t contacts, const Shape&... shape) {
    property_set("vendor.ims.logging", "0");
    Road road(contacts, shape...);
    road.run();
    profiled(road);
    std::printf("%s %zu\n", blocksLine, heapUseOf([&] { road.run(); }).blocks);
    return EXIT_SUCCESS;
}

// The roads that a profiler can count, by their flag.
struct Profiled {
    const char* flag;
    const char* function;  // the one that callgrind counts
    int (*once)(size_t contacts);
};

constexpr char kNotifyBlocks[] = "notify_heap_blocks";
constexpr char kHandmadeBlocks[] = "handmade_heap_blocks";
constexpr char kSlotNotifyBlocks[] = "slot_notify_heap_blocks";
constexpr char kSlotHandmadeBlocks[] = "slot_handmade_heap_blocks";

template <auto kProfiledRound, const char* kBlocksLine, const ListShape& kShape>
int countOnce(size_t contacts) {
    return profileOnce(kProfiledRound, kBlocksLine, contacts, kShape);
}

// Each road of a mode for each shape of list, whose name ends the flag.
constexpr Profiled kProfiled[] = {
    {"--one-notify", "deliverOneNotify", countOnce<deliverOneNotify, kNotifyBlocks, kSixTuples>},
    {"--one-handmade", "deliverOneByHand", countOnce<deliverOneByHand, kHandmadeBlocks, kSixTuples>},
    {"--one-trees", "buildOneTrees",
     [](size_t contacts) { return profileOnce(buildOneTrees, "trees_heap_blocks", contacts); }},
    {"--one-notify-one-tuple", "deliverOneNotify", countOnce<deliverOneNotify, kNotifyBlocks, kOneTuple>},
    {"--one-handmade-one-tuple", "deliverOneByHand", countOnce<deliverOneByHand, kHandmadeBlocks, kOneTuple>},
    {"--one-notify-plain", "deliverOneNotify", countOnce<deliverOneNotify, kNotifyBlocks, kPlain>},
    {"--one-handmade-plain", "deliverOneByHand", countOnce<deliverOneByHand, kHandmadeBlocks, kPlain>},
    {"--one-slot-notify", "deliverOneSlotNotify", countOnce<deliverOneSlotNotify, kSlotNotifyBlocks, kSixTuples>},
    {"--one-slot-handmade", "deliverOneSlotByHand", countOnce<deliverOneSlotByHand, kSlotHandmadeBlocks, kSixTuples>},
    {"--one-slot-notify-one-tuple", "deliverOneSlotNotify",
     countOnce<deliverOneSlotNotify, kSlotNotifyBlocks, kOneTuple>},
    {"--one-slot-handmade-one-tuple", "deliverOneSlotByHand",
     countOnce<deliverOneSlotByHand, kSlotHandmadeBlocks, kOneTuple>},
    {"--one-slot-notify-plain", "deliverOneSlotNotify", countOnce<deliverOneSlotNotify, kSlotNotifyBlocks, kPlain>},
    {"--one-slot-handmade-plain", "deliverOneSlotByHand", countOnce<deliverOneSlotByHand, kSlotHandmadeBlocks, kPlain>},
};
const Profiled& kOurs = kProfiled[0];
const Profiled& kByHand = kProfiled[1];
const Profiled& kTrees = kProfiled[2];

// The road of that flag, for a list of `shape`.
const Profiled& profiledRoad(std::string_view flag, const ListShape& shape) {
    const std::string named = std::string(flag) + shape.name;
    const auto* road = std::find_if(std::begin(kProfiled), std::end(kProfiled),
                                    [&](const Profiled& candidate) { return named == candidate.flag; });
    require(road != std::end(kProfiled), "a road for every list that is counted");
    return *road;
}

// The two roads of one mode, which the instructions compare, by their flags for the main shape.
struct Mode {
    const char* name;
    const char* ours;
    const char* byHand;
    bool (*deliversAlike)(size_t contacts, const ListShape& shape);
};
constexpr Mode kModes[] = {
    {"sim", "--one-notify", "--one-handmade",
     [](size_t contacts, const ListShape& shape) { return Handmade(contacts, shape).deliversAsOurs(); }},
    {"slot", "--one-slot-notify", "--one-slot-handmade",
     [](size_t contacts, const ListShape& shape) { return SlotHandmade(contacts, shape).deliversAsOurs(); }},
};

// The lists at which the instructions of both roads are counted in each mode.
struct Counted {
    size_t contacts;
    ListShape shape;
};
constexpr Counted kCounted[] = {{1, kSixTuples},   {10, kSixTuples}, {50, kSixTuples}, {250, kSixTuples},
                                {500, kSixTuples}, {250, kOneTuple}, {10, kPlain}};

std::string callgrindCommand(const Profiled& road, const std::string& program, size_t contacts) {
    return std::string("valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect='") + road.function +
           "*' " + program + ' ' + road.flag + ' ' + std::to_string(contacts);
}

// The instructions that callgrind counts in one round of `road`, which this program runs in a process of its own;
// 0 if that fails.
uint64_t instructionsOf(const Profiled& road, size_t contacts) {
    char program[4096] = "";
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0) {
        return 0;
    }
    program[length] = '\0';
    FILE* output = popen((callgrindCommand(road, program, contacts) + " 2>&1 >/dev/null").c_str(), "r");
    if (output == nullptr) {
        return 0;
    }
    uint64_t instructions = 0;
    char line[512];
    while (std::fgets(line, sizeof line, output) != nullptr) {
        if (const char* collected = std::strstr(line, "Collected : ")) {
            instructions = std::strtoull(collected + std::strlen("Collected : "), nullptr, 10);
        }
    }
    return pclose(output) == 0 ? instructions : 0;
}

// Instruction counts hold on any machine, where times do not: ours beside the hand-made road in each mode and at each
// list, and beside the trees road at the benchmark's.
void printInstructions() {
    if (std::system("command -v valgrind >/dev/null 2>&1") != 0) {
        std::printf(
            "\nFor the ratios in instructions, which hold on any machine, install valgrind, or count each road as\n"
            "  %s\nand compare the lines \"Collected\" that it prints.\n",
            callgrindCommand(kOurs, "rcs-bench", kContacts).c_str());
        return;
    }
    std::printf("\nInstructions of one NOTIFY, logging off, as callgrind counts them:\n  %s\n",
                callgrindCommand(kOurs, "rcs-bench", kContacts).c_str());
    std::printf(
        "and the same with %s for the hand-made road, %s and %s per slot, %s for the trees road; a flag\n"
        "ended by %s or %s counts a list of one service a contact, or one not gzipped.\n",
        kByHand.flag, kModes[1].ours, kModes[1].byHand, kTrees.flag, kOneTuple.name, kPlain.name);
    std::printf("%-5s %-16s %14s %14s %8s\n", "mode", "list", "ours", "by hand", "ratio");
    const auto ratio = [](uint64_t a, uint64_t b) { return static_cast<double>(a) / static_cast<double>(b); };
    uint64_t ourCount = 0;
    std::string ratios;
    for (const Mode& mode : kModes) {
        for (const auto& [contacts, shape] : kCounted) {
            const Profiled& ours = profiledRoad(mode.ours, shape);
            const uint64_t our = instructionsOf(ours, contacts);
            const uint64_t their = instructionsOf(profiledRoad(mode.byHand, shape), contacts);
            require(our != 0 && their != 0, "callgrind to count both roads");
            const std::string list = std::to_string(contacts) + shape.name;
            std::printf("%-5s %-16s %14llu %14llu %8.3f\n", mode.name, list.c_str(),
                        static_cast<unsigned long long>(our), static_cast<unsigned long long>(their),
                        ratio(our, their));
            char line[96];
            std::snprintf(line, sizeof line, "notify_vs_handmade %s/%s %.3f\n", mode.name, list.c_str(),
                          ratio(our, their));
            ratios += line;
            if (&ours == &kOurs && contacts == kContacts) {
                ourCount = our;
            }
        }
    }
    const uint64_t built = instructionsOf(kTrees, kContacts);
    require(built != 0, "callgrind to count the trees road");
    std::printf("%s", ratios.c_str());
    std::printf("notify_vs_trees_instructions %.3f\n", ratio(ourCount, built));
}

}  // namespace

int main(int argc, char** argv) {
    const auto request = readArguments(argc, argv, kProfiled);
    if (request.road != nullptr) {
        return onSteadyStack([&] { return request.road->once(request.contacts); });
    }
    const LoggedCosts logged = loggedCosts();
    HostileCost hostile = logged.hostile;
    property_set("vendor.ims.logging", "0");
    for (const Mode& mode : kModes) {
        for (const auto& [contacts, shape] : kCounted) {
            require(mode.deliversAlike(contacts, shape), "the hand-made roads to deliver what ours does");
        }
    }

    // Interleaved repetitions let a busy machine slow both sides of a ratio alike.
    std::string options[] = {"rcs-bench", "--benchmark_repetitions=30", "--benchmark_min_time=0.05",
                             "--benchmark_enable_random_interleaving=true"};
    std::vector<char*> arguments;
    for (std::string& option : options) {
        arguments.push_back(option.data());
    }
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    FastestRuns times;
    benchmark::RunSpecifiedBenchmarks(&times);

    Workload workload(kContacts);
    const HeapUse heap = heapUseOfARound(workload);
    const auto peakHeap = static_cast<double>(heap.peak);
    std::printf("\n%zu contacts inflate to %zu bytes.\n", kContacts, workload.inflatedSize());
    std::printf("notify_vs_inflate %.2f\n", times.of("notify", kContacts) / times.of("inflate", kContacts));
    std::printf("notify_vs_trees %.2f\n", times.of("notify", kContacts) / times.of("trees", kContacts));
    std::printf("notify_vs_handmade_time %.2f\n", times.of("notify", kContacts) / times.of("handmade", kContacts));
    std::printf("growth_400_vs_40 %.2f\n", times.of("notify", kManyContacts) / times.of("notify", kFewContacts));
    std::printf("peak_heap_vs_body %.2f\n", peakHeap / static_cast<double>(workload.inflatedSize()));
    std::printf("notify_heap_blocks %zu\n", heap.blocks);
    Trees trees(kContacts);
    std::printf("trees_heap_blocks %zu\n", heapUseOfARound(trees).blocks);
    std::printf("\nWith logging as on a device, one NOTIFY of %zu contacts:\n", kContacts);
    std::printf("logged_lines_per_contact %.1f\n", static_cast<double>(logged.list.lines) / kContacts);
    std::printf("logged_notify_ms %.2f\n", logged.list.seconds * 1000);

    measurePeakHeap(hostile);
    constexpr double kMegabyte = 1 << 20;
    std::printf("\nOf the hostile NOTIFYs, the most costly:\n");
    std::printf("hostile_lines %zu (%s)\n", hostile.lines, hostile.linesShape.c_str());
    std::printf("hostile_seconds %.2f (%s)\n", hostile.seconds, hostile.secondsShape.c_str());
    std::printf("hostile_peak_heap_mb %.1f (%s)\n", static_cast<double>(hostile.peakHeap) / kMegabyte,
                hostile.peakHeapShape.c_str());

    printInstructions();
}
