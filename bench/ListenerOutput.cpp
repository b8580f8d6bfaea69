// Prints everything that the listeners of both presence services receive, and the answers, for list NOTIFYs of 50, 250
// and 500 contacts and for each hostile NOTIFY: the output of two builds must be the same, byte for byte, unless a
// change means to alter what is delivered.
//
//     build/bench/bin/rcs-listener-output > after.txt && diff before.txt after.txt
//
// With `--log`, logging is on as on a device, and the log lines are printed among the callbacks too.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "android/LogControl.h"
#include "android/properties.h"
#include "daemon/DaemonControl.h"
#include "host/SampleNotify.h"
#include "imsfactory/src/ImsFactoryImpl.h"
#include "imsframework/DaemonBaseImpl.h"
#include "imsframework/LocalLogBuffer.h"
#include "modem/ModemControl.h"
#include "presenceservice/ImsPresenceManager.h"
#include "uce/PresenceServiceImpl.h"

namespace {

using ndk::ScopedAStatus;

// Both services and every indication are made for this one instance.
constexpr eInstanceID2 kSlot = 1;
constexpr int kExitUsage = 2;
constexpr const char* kUsage =
    "usage: rcs-listener-output [--log]\n"
    "  --log       logging on as on a device, with the log lines among the callbacks\n"
    "  -h, --help  show this and exit\n";

// Whether the command line asks for the log. For --help it prints the usage and ends the program successfully; an
// argument that it does not take it names on the standard error, before the usage, and ends the program with
// kExitUsage.
bool readArguments(int argc, char** argv) {
    // Arguments are taken in order and the first that ends the program decides: "--log --help"
    // prints the usage and succeeds, while an unknown argument before "--help" ends with
    // kExitUsage.
    bool withLog = false;
    for (const std::string_view argument : std::vector<std::string_view>(argv + 1, argv + argc)) {
        if (argument == "--log") {
            withLog = true;
        } else if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(EXIT_SUCCESS);
        } else {
            // A string_view promises no terminator, so its length is passed as the precision,
            // which printf takes as an int.
            std::fprintf(stderr, "rcs-listener-output: unknown argument '%.*s'\n%s", static_cast<int>(argument.size()),
                         argument.data(), kUsage);
            std::exit(kExitUsage);
        }
    }
    return withLog;
}

// For printf's %s. The pointer is good only while the string lives unchanged, and printing stops
// at an embedded NUL.
const char* text(const std::string& value) {
    return value.c_str();
}

// Writes each callback of the per-SIM service as a line that starts with "sim", so it can be told
// from the per-slot one. Strings stand in brackets, which makes empty ones and stray spaces
// visible in a diff. Apart from printing, every method just reports success to the service.
class SimListener final : public uceaidlservice::BnPresenceListener {
public:
    ScopedAStatus onCmdStatus(const uceaidlservice::PresCmdStatus& status) override {
        // The cast matches %lld, whatever type int64_t stands for on the platform.
        std::printf("sim onCmdStatus %d %d %lld %d\n", static_cast<int>(status.cmdId), static_cast<int>(status.status),
                    static_cast<long long>(status.userData), status.requestId);
        return ScopedAStatus::ok();
    }
    ScopedAStatus onContactCapInfoReceived(const std::string& uri,
                                           const std::vector<uceaidlservice::PresTupleInfo>& tuples) override {
        std::printf("sim onContactCapInfoReceived [%s] %zu\n", text(uri), tuples.size());
        printTuples(tuples);
        return ScopedAStatus::ok();
    }
    ScopedAStatus onListContactCapInfoReceived(const uceaidlservice::PresRlmiInfo& list,
                                               const std::vector<uceaidlservice::PresResInfo>& resources) override {
        // The list's fields are printed again for every batch, followed by the batch's size, so a
        // change in how resources are divided into batches shows up even when the resources are
        // the same.
        std::printf("sim onListContactCapInfoReceived [%s] %d %d [%s] %d %d %d [%s] %zu\n", text(list.uri),
                    list.version, list.fullState ? 1 : 0, text(list.name), list.requestId,
                    static_cast<int>(list.subscriptionState), list.expires, text(list.terminatedReason),
                    resources.size());
        for (const auto& resource : resources) {
            std::printf(" resource [%s] [%s] %d [%s] [%s] [%s] %zu\n", text(resource.resourceUri), text(resource.name),
                        static_cast<int>(resource.instanceState), text(resource.instanceId), text(resource.reason),
                        text(resource.presentityUri), resource.tuples.size());
            printTuples(resource.tuples);
        }
        return ScopedAStatus::ok();
    }
    // Prints nothing, so this callback leaves no trace in the compared output.
    ScopedAStatus onPresenceCreated(int64_t /*handle*/) override { return ScopedAStatus::ok(); }
    ScopedAStatus onPublishTrigger(uceaidlservice::PresPublishTriggerType trigger) override {
        std::printf("sim onPublishTrigger %d\n", static_cast<int>(trigger));
        return ScopedAStatus::ok();
    }
    ScopedAStatus onSipResponseReceived(const uceaidlservice::PresSipResponse& response) override {
        std::printf("sim onSipResponseReceived %d %d %d [%s] [%s]\n", static_cast<int>(response.cmdId),
                    response.requestId, response.sipResponseCode, text(response.reasonPhrase),
                    text(response.reasonHeader));
        return ScopedAStatus::ok();
    }
    ScopedAStatus onUnpublishSent() override {
        std::printf("sim onUnpublishSent\n");
        return ScopedAStatus::ok();
    }
    ScopedAStatus onServiceAvailable(uceaidlservice::UceStatusCode status) override {
        std::printf("sim onServiceAvailable %d\n", static_cast<int>(status));
        return ScopedAStatus::ok();
    }
    ScopedAStatus onServiceUnavailable(uceaidlservice::UceStatusCode status) override {
        std::printf("sim onServiceUnavailable %d\n", static_cast<int>(status));
        return ScopedAStatus::ok();
    }

private:
    // Keeps the order of delivery, so tuples that merely change places also make the output
    // differ.
    static void printTuples(const std::vector<uceaidlservice::PresTupleInfo>& tuples) {
        for (const auto& tuple : tuples) {
            std::printf("  tuple [%s] [%s] [%s] [%s]\n", text(tuple.featureTag), text(tuple.contactUri),
                        text(tuple.timestamp), text(tuple.version));
        }
    }
};

// The per-slot counterpart, whose lines start with "slot". Here documents arrive as text and are
// printed whole instead of field by field.
class SlotListener final : public rcsuceaidlservice::BnPresenceListener {
public:
    ScopedAStatus onSubscriptionInfoReceived(int64_t userData, const rcsuceaidlservice::SubscriptionStatus& status,
                                             const std::vector<rcsuceaidlservice::SubscriptionInfo>& contacts,
                                             bool isList) override {
        std::printf("slot onSubscriptionInfoReceived %lld %d [%s] %d %zu %d\n", static_cast<long long>(userData),
                    static_cast<int>(status.state), text(status.terminationReason), status.value, contacts.size(),
                    isList ? 1 : 0);
        for (const auto& contact : contacts) {
            // The document gets lines of its own because it may span several. Its size is printed
            // as well, which reveals a difference in length even beyond an embedded NUL, where %s
            // stops.
            std::printf(" contact [%s] %d [%s] %d %zu\n[%s]\n", text(contact.presentityUri),
                        static_cast<int>(contact.status.state), text(contact.status.terminationReason),
                        contact.status.value, contact.pidf.size(), text(contact.pidf));
        }
        return ScopedAStatus::ok();
    }
    ScopedAStatus onCmdStatus(int64_t userData, rcsuceaidlservice::UceStatusCode status) override {
        std::printf("slot onCmdStatus %lld %d\n", static_cast<long long>(userData), static_cast<int>(status));
        return ScopedAStatus::ok();
    }
    ScopedAStatus onPublishTrigger(int32_t trigger) override {
        std::printf("slot onPublishTrigger %d\n", trigger);
        return ScopedAStatus::ok();
    }
    ScopedAStatus onRepublishResponse(int64_t userData, const rcsuceaidlservice::SipResponse& response) override {
        // Of the response only the code is printed.
        std::printf("slot onRepublishResponse %lld %d\n", static_cast<long long>(userData), response.code);
        return ScopedAStatus::ok();
    }
    ScopedAStatus onServiceStatus(rcsuceaidlservice::ServiceStatus status) override {
        std::printf("slot onServiceStatus %d\n", static_cast<int>(status));
        return ScopedAStatus::ok();
    }
    ScopedAStatus onSipResponseReceived(int64_t userData, const rcsuceaidlservice::SipResponse& response,
                                        uint16_t value) override {
        std::printf("slot onSipResponseReceived %lld %d %d\n", static_cast<long long>(userData), response.code, value);
        return ScopedAStatus::ok();
    }
    ScopedAStatus onUnpublishSent() override {
        std::printf("slot onUnpublishSent\n");
        return ScopedAStatus::ok();
    }
};

}  // namespace

int main(int argc, char** argv) {
    const bool withLog = readArguments(argc, argv);
    // Set before any service exists, because a process reads its logging mode once; a later change
    // would have no effect.
    property_set("vendor.ims.logging", withLog ? "3" : "0");
    if (withLog) {
        setLogBuffInst(LocalLogBuffer::getInst());  // as the daemon does; not started, so it keeps nothing
        // Log lines go to the same stdout stream as the callbacks, so the output shows them in the
        // order in which they happened.
        logcat::setSink([](const logcat::Line& line) { std::printf("log %s\n", line.text.c_str()); });
    }
    // The modem and the loop are declared before the services that are given the modem's proxy and
    // the loop's address, so they are destroyed after them.
    ModemControl modem;
    DaemonBaseImpl loop;
    const auto factory = ImsFactoryImpl::getImsFacoryServiceInstance();
    // Only a plain pointer is stored here, so `factory` has to stay in scope for as long as the
    // services run.
    ImsCreatableImpl::mImsFactoryImpl = factory.get();
    const auto simListener = ndk::SharedRefBase::make<SimListener>();
    const auto slotListener = ndk::SharedRefBase::make<SlotListener>();
    auto* manager = new ImsPresenceManager("createPresenceService", &loop, modem.proxy());  // the factory owns it
    // The static cast is not checked at run time: it relies on this manager creating an
    // ImsPresenceServiceImpl.
    const auto perSlot =
        std::static_pointer_cast<ImsPresenceServiceImpl>(manager->createInstance({slotListener, kSlot}));
    const auto perSim = ndk::SharedRefBase::make<PresenceServiceImpl>(kSlot, modem.proxy(), &loop);
    // Registered before the first NOTIFY is delivered, so that the listener sees the output of all
    // of them.
    perSim->addListener(0, simListener, 0, static_cast<int>(uce::ListenerOrigin::kAdded));

    // The ordinary lists come first and the hostile NOTIFYs after them, all in one vector, so that
    // a single loop treats them alike. The name of each becomes its heading in the output.
    std::vector<sample::Hostile> notifies;
    for (const size_t contacts : {50, 250, 500}) {
        const std::string body = sample::multipart(sample::listParts(contacts));
        notifies.push_back(
            {"a list of " + std::to_string(contacts) + " contacts", sample::gzipNotify(sample::kListType, body)});
    }
    for (sample::Hostile& hostile : sample::hostileNotifies()) {
        notifies.push_back(std::move(hostile));
    }
    // Counts deliveries, not NOTIFYs: the first list is sent as transaction 1 to the per-SIM
    // service and as 2 to the per-slot one, the second list as 3 and 4. The numbers are the same
    // in every run, which keeps outputs comparable.
    uint32_t transactions = 0;
    for (const auto& [name, notify] : notifies) {
        // The casts give both services one common pointer type, as the braced list needs. The
        // fixed order, per SIM and then per slot, is part of the output that is compared.
        for (RcsRespIndListener* service :
             {static_cast<RcsRespIndListener*>(perSim.get()), static_cast<RcsRespIndListener*>(perSlot.get())}) {
            std::printf("== %s, %s\n", name.c_str(), service == perSim.get() ? "per SIM" : "per slot");
            auto own = notify;  // the services of an instance answer one NOTIFY once between them
            own.transactionId = ++transactions;
            // Takes over the copy made for this service; the indication is a local, passed by
            // address, and lasts until the end of the round.
            auto indication = with(makeIndication(kSlot, IndicationType::kNotify), std::move(own));
            service->NotifyIpcIndication(&indication);
            // Taking the requests right after the call also empties the modem's store, so each
            // answer stands under the heading of its own NOTIFY and service. A NOTIFY that gets no
            // answer shows no such line, and one answered twice shows two.
            for (const RcsIpcMessage& request : modem.takeRequests()) {
                std::printf("answer %u\n", static_cast<unsigned>(sample::answerCode(request)));
            }
        }
    }
}
