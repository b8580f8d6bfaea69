// The setting of the stress tests: the started module, a modem that answers everything and never keeps quiet, and
// clients that end in every possible way. Any thread may call.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "binder/BinderControl.h"
#include "host/HostDaemon.h"
#include "host/SampleNotify.h"
#include "modem/Connections.h"

// A client's reference to a service, which its callbacks use and any thread may drop.
template <typename Service>
class Held {
public:
    std::shared_ptr<Service> get() const {
        const std::lock_guard lock(mMutex);
        return mService;
    }

    void set(std::shared_ptr<Service> service) {
        const std::lock_guard lock(mMutex);
        mService.swap(service);
    }

private:
    mutable std::mutex mMutex;  // guards mService
    std::shared_ptr<Service> mService;
};

class Storm {
public:
    static constexpr int kClientThreads = 4;
    static constexpr int kRoundsEach = 40;

    enum class Ending { kClose, kAbandon, kDie, kLetGoInACallback };

    // Who answered which NOTIFY, by instance and transaction, and how often.
    using Answers = std::map<std::pair<eInstanceID2, uint32_t>, int>;

    // It lives as long as the process, like the module.
    static Storm& start(bool singleReg) {
        static auto* const storm = new Storm(*HostDaemon::start(singleReg));
        return *storm;
    }

    ModemControl& modem() { return mDaemon.modem(); }
    void waitForMainLoop() { mDaemon.waitForMainLoop(); }

    // Plays `round` on every client thread, each time with a number of its own from 1 up, amid the modem's traffic.
    // Each round is a client of its own, whose user id is its number.
    void run(const std::function<void(int number, Ending ending)>& round) {
        {
            const std::jthread traffic([this](const std::stop_token& stop) {
                while (!stop.stop_requested()) {
                    sendTraffic();
                }
            });
            std::vector<std::jthread> clients;
            for (int client = 0; client < kClientThreads; ++client) {
                clients.emplace_back([&round, client] {
                    for (int i = 0; i < kRoundsEach; ++i) {
                        const int number = 1 + client * kRoundsEach + i;
                        const binder::CallingUid caller(static_cast<uid_t>(number));
                        round(number, static_cast<Ending>((i + client) % 4));
                    }
                });
            }
        }
        binder::waitForDeathNotices();
        waitForMainLoop();
        modem().waitUntilIdle();
    }

    // Lets one client live its life. `open` connects it and returns its service, if it got one. `use` then runs on
    // this thread and inside the first few callbacks, until the client ends.
    template <typename Service, typename Client>
    void live(const std::shared_ptr<Client>& client, Ending ending,
              const std::function<std::shared_ptr<Service>()>& open, const std::function<void(Service&)>& use,
              const std::function<void(Service&)>& close) {
        const auto held = std::make_shared<Held<Service>>();
        client->onCall = [held, use, ending, calls = std::make_shared<std::atomic<int>>()](const std::string&) {
            const auto service = held->get();
            if (service != nullptr && ending == Ending::kLetGoInACallback) {
                held->set(nullptr);
            } else if (service != nullptr && ++*calls < kCallsBack) {
                use(*service);
            }
        };
        held->set(open());
        if (const auto service = held->get()) {
            use(*service);
        }
        waitForDeliveries();
        if (const auto service = held->get(); service != nullptr && ending == Ending::kClose) {
            close(*service);
        } else if (ending == Ending::kDie) {
            binder::kill(*client);
        }
        held->set(nullptr);
    }

    // Makes `instance` the one that the modem's traffic is about.
    void aimAt(eInstanceID2 instance) { mTarget = instance; }

    Answers answers() const {
        const std::lock_guard lock(mMutex);
        return mAnswers;
    }

private:
    static constexpr int kCallsBack = 4;
    static constexpr uint64_t kModemHandle = 77;

    explicit Storm(HostDaemon& daemon) : mDaemon(daemon) {
        modem().onRequest([this](const RcsIpcMessage& request) { answer(request); });
    }

    // Until the modem has got to what was asked of it so far; with other clients at work, it is never idle.
    void waitForDeliveries() {
        const int64_t marker = ++mMarkersSent;
        auto request = std::make_unique<RcsIpcMessage>();
        request->setUserData(reinterpret_cast<void*>(marker));
        modem().proxy().postIpcMessage(request.release());
        std::unique_lock lock(mMutex);
        mMarkerCame.wait(lock, [&] { return mMarkersCome.erase(marker) != 0; });
    }

    void answer(const RcsIpcMessage& request) {
        const ClientCmdId command = request.getClientCmdId();
        if (command == ClientCmdId::kNone) {
            const std::lock_guard lock(mMutex);
            mMarkersCome.insert(reinterpret_cast<int64_t>(request.getUserData()));
            mMarkerCame.notify_all();
        } else if (command == ClientCmdId::kNotifyAnswer) {
            uint32_t transaction = 0;
            std::memcpy(&transaction, request.getBufferData().data(), sizeof transaction);
            const std::lock_guard lock(mMutex);
            ++mAnswers[{request.getInstanceId(), transaction}];
        } else {
            // The answer carries whichever payload its command has: a handle, or the tags that are refused.
            modem().send(with(with(responseTo(request), kModemHandle), std::string()));
            if (command == ClientCmdId::kGetContactCap) {
                sendNotify(request.getInstanceId());
            }
        }
    }

    // The NOTIFY's entity is its transaction id.
    void sendNotify(eInstanceID2 instance) {
        const uint32_t transaction = ++mTransactions;
        const std::string document = sample::pidf(std::to_string(transaction), "");
        auto notify = sample::gzipNotify(
            sample::kListType, sample::multipart({sample::rlmiPart(sample::rlmi(sample::resource("tel:+1", "a"))),
                                                  sample::pidfPart("a", document)}));
        notify.transactionId = transaction;
        modem().send(with(makeIndication(instance, IndicationType::kNotify), std::move(notify)));
    }

    void sendTraffic() {
        const eInstanceID2 instance = mTarget;
        sendNotify(instance);
        modem().send(with(makeResponse(instance, ClientCmdId::kUceVersion), UCE_RESP_GETVERSION{"7.0"}));
        modem().send(with(makeIndication(instance, IndicationType::kServiceAvailable), UCE_IND_SERVICEAVAILABLE{}));
        modem().send(with(makeIndication(instance, IndicationType::kIncomingOptions), UCE_IND_INCOMINGOPTIONS{}));
        modem().send(with(makeIndication(instance, IndicationType::kIncomingMessage, kModemHandle),
                          CM_INCOMING_MESSAGE{{'x'}, "text", 0}));
        modem().send(
            with(makeIndication(instance, IndicationType::kConnectionEvent, kModemHandle), RCS_IPC_CONNECTION_EVENT{}));
        modem().send(makeIndication(instance, IndicationType::kCardReady));
        waitForDeliveries();
    }

    HostDaemon& mDaemon;
    std::atomic<eInstanceID2> mTarget = 1;
    std::atomic<uint32_t> mTransactions = 0;
    std::atomic<int64_t> mMarkersSent = 0;
    mutable std::mutex mMutex;  // guards the rest
    std::condition_variable mMarkerCame;
    std::set<int64_t> mMarkersCome;
    Answers mAnswers;
};
