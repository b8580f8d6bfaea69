// The sanitizers judge most of what happens here, and the test's time limit judges deadlocks.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "aidl/factoryaidlservice.h"
#include "aidl/uceaidlservice/Root.h"
#include "android/ClockControl.h"
#include "connection/KeptHandles.h"
#include "module/LateModem.h"
#include "module/Storm.h"
#include "support/CapabilityClients.h"
#include "support/CmClients.h"
#include "support/FreshProcess.h"
#include "support/SessionClient.h"
#include "support/SipClients.h"

namespace {

using Ending = Storm::Ending;
using factoryaidlservice::IImsFactory;
using ndk::SharedRefBase;

constexpr const char* kContact = "tel:+15550100";

// An out-parameter whose value does not matter here.
struct Ignored {
    template <typename Value>
    operator Value*() const {
        static thread_local Value value{};
        return &value;
    }
};
constexpr Ignored kIgnored;

// However many services of an instance got it, the modem has one answer to each NOTIFY.
void expectEachAnsweredOnce(const Storm::Answers& answers) {
    EXPECT_FALSE(answers.empty());
    for (const auto& [notify, count] : answers) {
        EXPECT_EQ(count, 1) << "instance " << notify.first << ", transaction " << notify.second;
    }
}

void useSimServices(Storm& storm, const std::string& iccId, Ending ending) {
    using namespace uceaidlservice;
    const auto root = binder::findService<IUceService>();
    const auto presence = SharedRefBase::make<clients::SimPresence>();
    storm.live<IPresenceService>(
        presence, ending,
        [&] {
            root->createPresenceService(presence, 1, iccId, kIgnored);
            storm.waitForMainLoop();
            std::shared_ptr<IPresenceService> service;
            root->getPresenceService(presence->serviceHandle, &service);
            return service;
        },
        [](IPresenceService& service) {
            service.addListener(0, SharedRefBase::make<clients::SimPresence>(), 2, kIgnored);
            service.getContactCapability(0, kContact, 0, kIgnored);
            service.publishCapability(0, {}, 0, kIgnored);
            service.removeListener(0, 2, kIgnored);
        },
        [&](IPresenceService&) { root->destroyPresenceService(presence->serviceHandle); });

    const auto options = SharedRefBase::make<clients::SimOptions>();
    storm.live<IOptionsService>(
        options, ending,
        [&] {
            root->createOptionsService(options, 1, iccId, kIgnored);
            storm.waitForMainLoop();
            std::shared_ptr<IOptionsService> service;
            root->getOptionsService(options->serviceHandle, &service);
            return service;
        },
        [](IOptionsService& service) {
            service.getContactCapability(0, kContact, 0, kIgnored);
            service.responseIncomingOptions(0, 1, 200, "OK", "", {}, 0, kIgnored);
        },
        [&](IOptionsService&) { root->destroyOptionsService(options->serviceHandle); });
}

void useConnectionManager(Storm& storm, const std::string& iccId, Ending ending) {
    using namespace imscmaidlservice;
    const auto manager = binder::findService<IImsCmService>();
    const auto owner = SharedRefBase::make<CmServiceClient>();
    manager->InitializeService(iccId, owner, 0, kIgnored, kIgnored);
    storm.waitForMainLoop();
    manager->triggerRegistration(owner->handle, 0, kIgnored);

    const auto client = SharedRefBase::make<CmConnectionClient>();
    ConnectionInfo info;
    storm.live<IImsCMConnection>(
        client, ending,
        [&] {
            manager->createConnection(owner->handle, client, "tag", &info);
            return std::move(info.connection);
        },
        [](IImsCMConnection& connection) {
            connection.addListener(SharedRefBase::make<CmConnectionClient>(), kIgnored, kIgnored);
            connection.sendMessage({{}, {{OutgoingMessage::kBytesKey, {'x'}}}}, 0, kIgnored);
            connection.setStatus("tag", 0, kIgnored);
        },
        [&](IImsCMConnection&) { manager->closeConnection(owner->handle, info.connectionHandle, kIgnored); });
    if (ending == Ending::kDie) {
        binder::kill(*owner);
    } else if (ending != Ending::kAbandon) {
        manager->closeService(owner->handle, kIgnored);
    }
}

TEST(Stress, SeparateRegistrationsSurviveRacingClients) {
    runInFreshProcess([] {
        Storm& storm = Storm::start(false);
        storm.run([&](int number, Ending ending) {
            // The rounds that the threads play at the same time share a SIM, so that its services have several
            // clients at once; the next rounds take the next SIM, away from the services that were left behind.
            const int instance = 1 + (number - 1) % Storm::kRoundsEach;
            const std::string iccId = "sim" + std::to_string(instance);
            storm.modem().insertSim(instance, iccId);
            storm.aimAt(instance);

            const auto rootClient = SharedRefBase::make<clients::Root>();
            binder::findService<uceaidlservice::IUceService>()->addUceListener(rootClient, kIgnored);
            useSimServices(storm, iccId, ending);
            useConnectionManager(storm, iccId, ending);
            if (number % 10 == 0) {
                binder::kill(*rootClient);  // takes every client's capability services with it
            }
        });

        expectEachAnsweredOnce(storm.answers());
    });
}

// Notes each NOTIFY that its service hands over, even once it is dead.
class CountingPresenceClient final : public clients::SlotPresence {
public:
    CountingPresenceClient(Inbox<std::pair<int, std::string>>& deliveries, int number)
        : mDeliveries(deliveries), mNumber(number) {}

    ndk::ScopedAStatus onSubscriptionInfoReceived(int64_t userData, const rcsuceaidlservice::SubscriptionStatus& status,
                                                  const std::vector<rcsuceaidlservice::SubscriptionInfo>& contacts,
                                                  bool isList) override {
        mDeliveries.add({mNumber, contacts.at(0).presentityUri});
        return SlotPresence::onSubscriptionInfoReceived(userData, status, contacts, isList);
    }

private:
    Inbox<std::pair<int, std::string>>& mDeliveries;
    const int mNumber;
};

template <typename Service, typename Create, typename... Listener>
std::shared_ptr<Service> fromFactory(Create create, int slot, const Listener&... listener) {
    std::shared_ptr<Service> service;
    std::invoke(create, binder::findService<IImsFactory>(), slot, listener..., kIgnored, &service);
    EXPECT_NE(service, nullptr);
    return service;
}

void useSlotServices(Storm& storm, int slot, const std::shared_ptr<CountingPresenceClient>& presence, Ending ending) {
    using namespace rcsuceaidlservice;
    storm.live<IPresenceService>(
        presence, ending,
        [&] { return fromFactory<IPresenceService>(&IImsFactory::createPresenceService, slot, presence); },
        [](IPresenceService& service) {
            service.getContactCapability({kContact}, 0, kIgnored);
            service.publishCapability(sample::pidf(kContact, ""), 0, kIgnored);
        },
        [](IPresenceService& service) { service.closeService(kIgnored); });

    const auto options = SharedRefBase::make<clients::SlotOptions>();
    storm.live<IOptionsService>(
        options, ending,
        [&] { return fromFactory<IOptionsService>(&IImsFactory::createOptionsService, slot, options); },
        [](IOptionsService& service) {
            service.getContactCapability(kContact, {}, 0, kIgnored);
            service.respondToIncomingOptions(1, {}, {}, 0, kIgnored);
        },
        [](IOptionsService& service) { service.closeService(kIgnored); });
}

void useTransport(Storm& storm, int slot, Ending ending) {
    using namespace rcssipaidlservice;
    const auto subscriber = SharedRefBase::make<SessionClient>();
    fromFactory<connectionaidlservice::IConnectionService>(&IImsFactory::createConnectionService, slot)
        ->subscribeForSessionUpdate(subscriber, kIgnored);

    const auto owner = SharedRefBase::make<SipTransportClient>();
    storm.live<ISipTransportService>(
        owner, ending,
        [&] {
            const auto transport =
                fromFactory<ISipTransportService>(&IImsFactory::createRcsSipTransportService, slot, owner);
            const auto client = SharedRefBase::make<SipConnectionClient>();
            SipConnectionInfo info;
            storm.live<ISipConnection>(
                client, ending,
                [&] {
                    transport->createConnection(client, "tag;", 0, &info, kIgnored);
                    return std::move(info.connection);
                },
                [](ISipConnection& connection) {
                    connection.sendMessage({{}, {'x'}}, 0, kIgnored);
                    connection.updateSessionContent("call", {{1, sdpWithPort(5000)}}, kIgnored);
                    connection.closeTransaction("call", 0, kIgnored);
                },
                [&](ISipConnection&) { transport->closeConnection(info.handle, {}, 0, kIgnored); });
            return transport;
        },
        [](ISipTransportService& transport) {
            SipConnectionInfo info;
            transport.createConnection(SharedRefBase::make<SipConnectionClient>(), "", 0, &info, kIgnored);
            transport.triggerRegistration(0, kIgnored);
        },
        [](ISipTransportService& transport) { transport.clearSipTransportService(kIgnored); });
    if (ending == Ending::kDie) {
        binder::kill(*subscriber);
    }
}

TEST(Stress, ASingleRegistrationSurvivesRacingClients) {
    runInFreshProcess([] {
        Storm& storm = Storm::start(true);
        storm.modem().insertSim(1, "sim1");
        storm.modem().insertSim(2, "sim2");
        Inbox<std::pair<int, std::string>> deliveries;
        storm.run([&](int number, Ending ending) {
            const int slot = 1 + number % 2;
            storm.aimAt(slot);
            useSlotServices(storm, slot, SharedRefBase::make<CountingPresenceClient>(deliveries, number), ending);
            useTransport(storm, slot, ending);
        });

        // Several services share a slot. None hands a NOTIFY over twice, and each NOTIFY that one of them hands
        // over has been answered.
        const auto all = deliveries.all();
        EXPECT_FALSE(all.empty());
        EXPECT_EQ(std::set(all.begin(), all.end()).size(), all.size());
        const Storm::Answers answers = storm.answers();
        expectEachAnsweredOnce(answers);
        std::set<std::string> answered;
        for (const auto& [notify, count] : answers) {
            answered.insert(std::to_string(notify.second));
        }
        for (const auto& [client, transaction] : all) {
            EXPECT_TRUE(answered.contains(transaction)) << "transaction " << transaction;
        }
    });
}

// The clients of the rounds that share one slot or SIM, with the numbers of their rounds, for the count at the end.
// Any thread may add.
class Roster {
public:
    template <typename Client>
    void add(int number, std::shared_ptr<Client> client) {
        const std::lock_guard lock(mMutex);
        mClients.push_back({std::to_string(number), &client->calls, std::move(client)});
    }

    // What clients heard that was another's: a message for another connection's tags, the status of another's
    // command, or a second report of a connection's creation.
    size_t foreignCalls() const {
        const std::lock_guard lock(mMutex);
        size_t foreign = 0;
        for (const auto& [number, calls, client] : mClients) {
            size_t creations = 0;
            for (const std::string& call : calls->all()) {
                const std::string lastWord = call.substr(call.find_last_of(' ') + 1);
                if (call.starts_with("message") || call.starts_with("handleIncomingMessage")) {
                    foreign += call.ends_with("tag" + number + ";") ? 0 : 1;
                } else if (call.starts_with("command") || call.starts_with("onCommandStatus")) {
                    foreign += lastWord == number ? 0 : 1;
                } else if (call.starts_with("created") || call.starts_with("onConnectionEvent")) {
                    ++creations;
                }
            }
            foreign += creations > 1 ? creations - 1 : 0;
        }
        return foreign;
    }

private:
    struct Client {
        std::string number;
        const Inbox<std::string>* calls;
        std::shared_ptr<void> keep;
    };
    mutable std::mutex mMutex;  // guards mClients
    std::vector<Client> mClients;
};

// Until the delivery thread and the main loop have nothing left to do. An event that the loop runs may hold the last
// reference to a service, whose destructor then posts more, so it takes two rounds.
void settle(HostDaemon& daemon) {
    for (int round = 0; round < 2; ++round) {
        daemon.modem().waitUntilIdle();
        daemon.waitForMainLoop();
    }
}

// Once every client has ended, and then the modem has answered what it held back: no connection of the modem is
// open, none was closed that was not, and no client heard what was another's.
void expectNothingLeftOnceAllHaveEnded(HostDaemon& daemon, LateModem& modem, const Roster& roster) {
    binder::waitForDeathNotices();
    settle(daemon);
    modem.answerHeld();
    settle(daemon);
    EXPECT_EQ(modem.openConnections(), 0U);
    EXPECT_EQ(modem.strayCloses(), 0U);
    EXPECT_EQ(roster.foreignCalls(), 0U);
}

constexpr int kSharingClients = 3;
constexpr int kRoundsOfEach = 30;

// Plays `round` with numbers from 1 up on each of the clients' threads at once. Each round is a client of its own,
// whose user id is its number.
void playSharing(const std::function<void(int number)>& round, int clients = kSharingClients,
                 int roundsOfEach = kRoundsOfEach) {
    std::vector<std::jthread> threads;
    for (int client = 0; client < clients; ++client) {
        threads.emplace_back([&round, client, roundsOfEach] {
            for (int i = 0; i < roundsOfEach; ++i) {
                const int number = 1 + client * roundsOfEach + i;
                const binder::CallingUid caller(static_cast<uid_t>(number));
                round(number);
            }
        });
    }
}

std::string tagsOf(int number) {
    return "tag" + std::to_string(number) + ";";
}

// Ends a round of slot 1 by `way`: 0 closes its connection, 1 clears its service, 2 kills the service's client, and
// any other lets the service go, for a later one of the slot to replace.
void endSlotRound(rcssipaidlservice::ISipTransportService& service, SipTransportClient& owner, int64_t connection,
                  int way) {
    switch (way) {
        case 0:
            service.closeConnection(connection, {}, 0, kIgnored);
            break;
        case 1:
            service.clearSipTransportService(kIgnored);
            break;
        case 2:
            binder::kill(owner);
            break;
        default:
            break;
    }
}

// A client's transport service of slot 1 and a connection of it, which talks once the modem has made it, and ends in
// one of four ways by the round's number.
void playSlotRound(Roster& roster, int number) {
    using namespace rcssipaidlservice;
    const auto owner = SharedRefBase::make<SipTransportClient>();
    const auto user = SharedRefBase::make<SipConnectionClient>();
    roster.add(number, owner);
    roster.add(number, user);
    const std::string callId = "call" + std::to_string(number);
    const auto held = std::make_shared<Held<ISipConnection>>();
    user->onCall = [held, number, callId](const std::string& call) {
        if (const auto connection = held->get(); connection != nullptr && call.starts_with("created")) {
            connection->sendMessage({{}, {'x'}}, number, kIgnored);
            connection->updateSessionContent(callId, {{1, sdpWithPort(2000 + number)}}, kIgnored);
        }
    };

    const auto service = fromFactory<ISipTransportService>(&IImsFactory::createRcsSipTransportService, 1, owner);
    SipConnectionInfo info;
    service->createConnection(user, tagsOf(number), 0, &info, kIgnored);
    held->set(info.connection);
    info.connection->updateSessionContent(callId, {{1, sdpWithPort(1000 + number)}}, kIgnored);
    service->triggerRegistration(number, kIgnored);
    endSlotRound(*service, *owner, info.handle, number % 4);
    held->set(nullptr);
}

// The Call-IDs that the subscriber last heard of as active.
std::set<std::string> activeDialogs(const SessionClient& subscriber) {
    std::set<std::string> active;
    for (const std::string& call : subscriber.calls.all()) {
        const size_t start = call.find(' ') + 1;
        const std::string callId = call.substr(start, call.find(' ', start) - start);  // "active ID [...]", "closed ID"
        if (call.starts_with("active")) {
            active.insert(callId);
        } else {
            active.erase(callId);
        }
    }
    return active;
}

TEST(Stress, ClientsSharingASlotLeaveNoConnectionOrDialogOpenAndHearOnlyTheirOwn) {
    runInFreshProcess([] {
        HostDaemon& daemon = *HostDaemon::start(true);
        daemon.modem().insertSim(1, "sim1");
        LateModem modem(daemon.modem());
        const auto subscriber = SharedRefBase::make<SessionClient>();
        fromFactory<connectionaidlservice::IConnectionService>(&IImsFactory::createConnectionService, 1)
            ->subscribeForSessionUpdate(subscriber, kIgnored);
        Roster roster;
        playSharing([&](int number) { playSlotRound(roster, number); });

        // The service that the slot keeps goes with its client, and once every service has gone, the modem answers
        // what it held back.
        const auto last = SharedRefBase::make<SipTransportClient>();
        fromFactory<rcssipaidlservice::ISipTransportService>(&IImsFactory::createRcsSipTransportService, 1, last);
        binder::kill(*last);
        expectNothingLeftOnceAllHaveEnded(daemon, modem, roster);
        EXPECT_EQ(activeDialogs(*subscriber), std::set<std::string>{});
    });
}

// Has `client` send a message numbered `number` on the connection in `held` once the modem has made it.
void talkOnceMade(CmConnectionClient& client, const std::shared_ptr<Held<imscmaidlservice::IImsCMConnection>>& held,
                  int number) {
    client.onCall = [held, number](const std::string& call) {
        if (const auto connection = held->get(); connection != nullptr && call.starts_with("onConnectionEvent 6")) {
            connection->sendMessage({{}, {{imscmaidlservice::OutgoingMessage::kBytesKey, {'x'}}}}, number, kIgnored);
        }
    };
}

// Opens a service of the SIM for `owner`, and returns its handle once it is ready.
int64_t openSimService(imscmaidlservice::IImsCmService& manager, const std::shared_ptr<CmServiceClient>& owner) {
    manager.InitializeService("sim1", owner, 0, kIgnored, kIgnored);
    EXPECT_TRUE(owner->calls.waitForCount(1));  // ready, with its handle
    return owner->handle;
}

// A client's connection-manager service of the SIM and a connection of it, as in the slot's rounds. Those that the
// round leaves open are the test's to end.
void playSimRound(Roster& roster, Inbox<std::shared_ptr<CmServiceClient>>& leftOpen, int number) {
    using namespace imscmaidlservice;
    const auto manager = binder::findService<IImsCmService>();
    const auto owner = SharedRefBase::make<CmServiceClient>();
    const auto user = SharedRefBase::make<CmConnectionClient>();
    roster.add(number, owner);
    roster.add(number, user);
    const auto held = std::make_shared<Held<IImsCMConnection>>();
    talkOnceMade(*user, held, number);

    openSimService(*manager, owner);
    ConnectionInfo info;
    manager->createConnection(owner->handle, user, tagsOf(number), &info);
    held->set(info.connection);
    manager->triggerRegistration(owner->handle, number, kIgnored);
    switch (number % 4) {
        case 0:
            manager->closeConnection(owner->handle, info.connectionHandle, kIgnored);
            leftOpen.add(owner);
            break;
        case 1:
            manager->closeService(owner->handle, kIgnored);
            break;
        case 2:
            binder::kill(*owner);
            break;
        default:
            leftOpen.add(owner);
            break;
    }
    held->set(nullptr);
}

TEST(Stress, ClientsSharingASimLeaveNoConnectionOpenAndHearOnlyTheirOwn) {
    runInFreshProcess([] {
        HostDaemon& daemon = *HostDaemon::start(false);
        daemon.modem().insertSim(1, "sim1");
        LateModem modem(daemon.modem());
        Roster roster;
        Inbox<std::shared_ptr<CmServiceClient>> leftOpen;
        playSharing([&](int number) { playSimRound(roster, leftOpen, number); });

        for (const auto& owner : leftOpen.all()) {
            binder::kill(*owner);
        }
        expectNothingLeftOnceAllHaveEnded(daemon, modem, roster);
    });
}

// The clients of the rounds below.
constexpr int kFaultyClients = 4;
// The modem answers one creation in two twice, and one in five never.
constexpr LateModem::Faults kFaults{2, 5};
// A round's second connection is known by its number plus this.
constexpr int kSecondConnection = 10'000;

void talkOnceMade(SipConnectionClient& client, const std::shared_ptr<Held<rcssipaidlservice::ISipConnection>>& held,
                  int number) {
    client.onCall = [held, number](const std::string& call) {
        if (const auto connection = held->get(); connection != nullptr && call.starts_with("created")) {
            connection->sendMessage({{}, {'x'}}, number, kIgnored);
        }
    };
}

// The clients of a round below, in the roster: a service's owner, the user of a connection closed before the modem
// answers, under the round's number, and the user of one that talks once the modem has made it, under its own.
template <typename Owner, typename User, typename Connection>
struct FaultyRound {
    FaultyRound(Roster& roster, int roundNumber) : number(roundNumber), second(roundNumber + kSecondConnection) {
        roster.add(number, owner);
        roster.add(number, closedFirst);
        roster.add(second, talking);
        talkOnceMade(*talking, held, second);
    }

    const int number;
    const int second;
    const std::shared_ptr<Owner> owner = SharedRefBase::make<Owner>();
    const std::shared_ptr<User> closedFirst = SharedRefBase::make<User>();
    const std::shared_ptr<User> talking = SharedRefBase::make<User>();
    const std::shared_ptr<Held<Connection>> held = std::make_shared<Held<Connection>>();
};

// A round of slot 1, ended in one of three ways.
void playFaultySlotRound(Roster& roster, int number) {
    using namespace rcssipaidlservice;
    const FaultyRound<SipTransportClient, SipConnectionClient, ISipConnection> round(roster, number);
    const auto service = fromFactory<ISipTransportService>(&IImsFactory::createRcsSipTransportService, 1, round.owner);
    SipConnectionInfo first;
    service->createConnection(round.closedFirst, tagsOf(number), 0, &first, kIgnored);
    service->closeConnection(first.handle, {}, 0, kIgnored);
    SipConnectionInfo info;
    service->createConnection(round.talking, tagsOf(round.second), 0, &info, kIgnored);
    round.held->set(info.connection);
    endSlotRound(*service, *round.owner, info.handle, number % 3);
    round.held->set(nullptr);
}

// The same with the connection manager: a service of the SIM, whose connections share one table with all others.
void playFaultySimRound(Roster& roster, int number) {
    using namespace imscmaidlservice;
    const auto manager = binder::findService<IImsCmService>();
    const FaultyRound<CmServiceClient, CmConnectionClient, IImsCMConnection> round(roster, number);
    const int64_t service = openSimService(*manager, round.owner);
    ConnectionInfo first;
    manager->createConnection(service, round.closedFirst, tagsOf(number), &first);
    manager->closeConnection(service, first.connectionHandle, kIgnored);
    ConnectionInfo info;
    manager->createConnection(service, round.talking, tagsOf(round.second), &info);
    round.held->set(info.connection);
    switch (number % 3) {
        case 0:
            manager->closeConnection(service, info.connectionHandle, kIgnored);
            manager->closeService(service, kIgnored);
            break;
        case 1:
            manager->closeService(service, kIgnored);
            break;
        default:
            binder::kill(*round.owner);
            break;
    }
    round.held->set(nullptr);
}

HostDaemon& startWithSim(bool singleReg) {
    HostDaemon& daemon = *HostDaemon::start(singleReg);
    daemon.modem().insertSim(1, "sim1");
    return daemon;
}

// Clients of one slot or SIM play the faulty rounds of `playRound` side by side, then `afterwards` runs; once all have
// ended, nothing is left.
template <typename PlayRound, typename Afterwards>
void expectNothingLeftOfFaultyRounds(bool singleReg, PlayRound playRound, Afterwards afterwards) {
    runInFreshProcess([&] {
        HostDaemon& daemon = startWithSim(singleReg);
        LateModem modem(daemon.modem(), kFaults);
        Roster roster;
        playSharing([&](int number) { playRound(roster, number); }, kFaultyClients);
        afterwards();
        expectNothingLeftOnceAllHaveEnded(daemon, modem, roster);
    });
}

TEST(Stress, ClientsSharingASlotHearOnlyTheirOwnAnswersThoughTheyComeLateTwiceOrNever) {
    expectNothingLeftOfFaultyRounds(true, playFaultySlotRound, [] {
        const auto last = SharedRefBase::make<SipTransportClient>();
        fromFactory<rcssipaidlservice::ISipTransportService>(&IImsFactory::createRcsSipTransportService, 1, last);
        binder::kill(*last);
    });
}

TEST(Stress, ClientsSharingASimHearOnlyTheirOwnAnswersThoughTheyComeLateTwiceOrNever) {
    expectNothingLeftOfFaultyRounds(false, playFaultySimRound, [] {});
}

// How a module that has waited in vain for many answers is made to stop waiting.
enum class WaitEnds { kAfterItsTime, kWithTheLink };

void endTheWait(HostDaemon& daemon, WaitEnds how) {
    if (how == WaitEnds::kAfterItsTime) {
        clockcontrol::advance(connection::kAnswerWaitMillis);
    } else {
        RcsIpcIndication linkDown = makeIndication(1, IndicationType::kLinkLocalStatus);
        linkDown.setBufferData({0});
        daemon.modem().deliver(linkDown);
    }
}

constexpr int kUnansweredRequests = 300;

// Four clients ask for 300 connections that the modem never answers, and end each before the answer; once the wait
// is over, one more client gets its connection, and the answers that still come close what they made.
void expectAClientMoreConnectedOnceTheWaitIsOver(bool singleReg, WaitEnds how) {
    HostDaemon& daemon = startWithSim(singleReg);
    LateModem modem(daemon.modem());
    modem.keepQuiet(true);
    playSharing(
        [&](int number) {
            if (singleReg) {
                const auto owner = SharedRefBase::make<SipTransportClient>();
                const auto service = fromFactory<rcssipaidlservice::ISipTransportService>(
                    &IImsFactory::createRcsSipTransportService, 1, owner);
                rcssipaidlservice::SipConnectionInfo info;
                service->createConnection(SharedRefBase::make<SipConnectionClient>(), tagsOf(number), 0, &info,
                                          kIgnored);
                binder::kill(*owner);
            } else {
                const auto manager = binder::findService<imscmaidlservice::IImsCmService>();
                const auto owner = SharedRefBase::make<CmServiceClient>();
                openSimService(*manager, owner);
                imscmaidlservice::ConnectionInfo info;
                manager->createConnection(owner->handle, SharedRefBase::make<CmConnectionClient>(), tagsOf(number),
                                          &info);
                if (number % 2 == 0) {
                    manager->closeConnection(owner->handle, info.connectionHandle, kIgnored);
                } else {
                    binder::kill(*owner);
                }
            }
        },
        kFaultyClients, kUnansweredRequests / kFaultyClients);
    binder::waitForDeathNotices();
    settle(daemon);
    endTheWait(daemon, how);
    modem.keepQuiet(false);

    const std::string tags = tagsOf(0);
    if (singleReg) {
        const auto owner = SharedRefBase::make<SipTransportClient>();
        const auto user = SharedRefBase::make<SipConnectionClient>();
        const auto service =
            fromFactory<rcssipaidlservice::ISipTransportService>(&IImsFactory::createRcsSipTransportService, 1, owner);
        rcssipaidlservice::SipConnectionInfo info;
        service->createConnection(user, tags, 0, &info, kIgnored);
        settle(daemon);
        modem.answerHeld();
        settle(daemon);
        EXPECT_EQ(user->calls.take(), (std::vector<std::string>{"created 0", "message " + tags}));
        binder::kill(*owner);
    } else {
        const auto manager = binder::findService<imscmaidlservice::IImsCmService>();
        const auto owner = SharedRefBase::make<CmServiceClient>();
        const auto user = SharedRefBase::make<CmConnectionClient>();
        openSimService(*manager, owner);
        imscmaidlservice::ConnectionInfo info;
        manager->createConnection(owner->handle, user, tags, &info);
        modem.answerHeld();
        settle(daemon);
        const auto calls = user->calls.take();
        EXPECT_TRUE(!calls.empty() && calls.front() == "onConnectionEvent 6 " + tags) << testing::PrintToString(calls);
        binder::kill(*owner);
    }
    binder::waitForDeathNotices();
    settle(daemon);
    EXPECT_EQ(modem.openConnections(), 0U);
    EXPECT_EQ(modem.strayCloses(), 0U);
}

TEST(Stress, NoHandleWaitsLongerThanTheAnswerWaitForAnAnswerThatNeverComes) {
    for (const bool singleReg : {true, false}) {
        for (const WaitEnds how : {WaitEnds::kAfterItsTime, WaitEnds::kWithTheLink}) {
            runInFreshProcess([&] { expectAClientMoreConnectedOnceTheWaitIsOver(singleReg, how); });
        }
    }
}

}  // namespace
