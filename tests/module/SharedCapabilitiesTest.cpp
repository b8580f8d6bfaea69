// Three clients that share the capability services of one SIM or one slot, through the started module's binder
// interfaces: each hears only the answers to its own requests, and the network is answered once, with what a client
// said.

#include <gtest/gtest.h>

#include <thread>

#include "aidl/uceaidlservice/Root.h"
#include "android/LogControl.h"
#include "android/properties.h"
#include "binder/BinderControl.h"
#include "module/SharedScene.h"
#include "support/CapabilityClients.h"
#include "support/FreshProcess.h"

namespace {

using namespace scene;

RcsIpcIndication notifyOf(const RcsIpcMessage& subscription) {
    RcsIpcIndication notify = listNotify(kTransaction);
    notify.setRequestId(subscription.getRequestId());
    return notify;
}

// The modem accepts the subscription, its SIP response comes and then a NOTIFY for it, which is answered once.
void answerSubscription(ModemControl& modem, const RcsIpcMessage& subscription) {
    modem.deliver(responseTo(subscription));
    modem.deliver(
        with(indicationFor(subscription, IndicationType::kSipResponse), UCE_IND_SIPRESPONSERECEIVED{200, 0, "OK", ""}));
    modem.deliver(notifyOf(subscription));
    EXPECT_EQ(answeredTransactions(modem), std::vector<uint32_t>{kTransaction});
}

std::string requestIdOf(const RcsIpcMessage& request) {
    return std::to_string(request.getRequestId());
}

TEST(SharedSim, AnAnswerReachesOnlyTheServiceThatAsked) {
    runInFreshProcess([] {
        Scene<SimClient> scene(false);
        ModemControl& modem = scene.modem;
        uceaidlservice::UceStatus status;

        scene.clients[0]->presenceService->getContactCapability(0, kBob, kUserData, &status);
        const RcsIpcMessage subscription = scene.sent(ClientCmdId::kGetContactCap);
        answerSubscription(modem, subscription);
        const std::string id = requestIdOf(subscription);
        EXPECT_EQ(
            scene.heard(),
            (std::vector<Calls>{
                {"onCmdStatus 1 0 5 " + id, "onSipResponseReceived 1 " + id + " 200 [OK] []", kSimDelivery}, {}, {}}));

        scene.clients[1]->optionsService->getContactCapability(0, kBob, kUserData, &status);
        const RcsIpcMessage query = scene.sent(ClientCmdId::kRequestContactCdInfo);
        modem.deliver(responseTo(query));
        modem.deliver(with(indicationFor(query, IndicationType::kCdStatusUpdate),
                           UCE_IND_CDSTATUSUPATE{kBob, 200, "OK", "", {}}));
        EXPECT_EQ(scene.heard(),
                  (std::vector<Calls>{{},
                                      {"onCmdStatus 2 0 5", "onSipResponseReceived [sip:bob@example.com] 4 " +
                                                                requestIdOf(query) + " 200 [OK] []"},
                                      {}}));
    });
}

TEST(SharedSlot, AnAnswerReachesOnlyTheServiceThatAsked) {
    runInFreshProcess([] {
        Scene<SlotClient> scene(true);
        ModemControl& modem = scene.modem;
        rcsuceaidlservice::UceStatusCode status{};

        scene.clients[0]->presenceService->getContactCapability({kBob}, kUserData, &status);
        const RcsIpcMessage subscription = scene.sent(ClientCmdId::kGetContactCap);
        answerSubscription(modem, subscription);
        EXPECT_EQ(scene.heard(), (std::vector<Calls>{{"onCmdStatus 5 -1", "onSipResponseReceived 5 200 [OK] [] 0",
                                                      "onSubscriptionInfoReceived 5 0 1 1"},
                                                     {},
                                                     {}}));
    });
}

// The continuation of a query goes out once, from the service whose query it is.
TEST(SharedSlot, OnlyTheServiceThatHoldsAQueryContinuesIt) {
    runInFreshProcess([] {
        Scene<SlotClient> scene(true);
        ModemControl& modem = scene.modem;
        rcsuceaidlservice::UceStatusCode status{};

        scene.clients[2]->optionsService->getContactCapability(kBob, {"+g.gsma.rcs.isbot"}, kUserData, &status);
        modem.deliver(responseTo(scene.sent(ClientCmdId::kSetMyCdInfo)));
        const RcsIpcMessage query = scene.sent(ClientCmdId::kRequestContactCdInfo);
        EXPECT_EQ(query.record<ContactQueryCommand>()->uris, std::vector<std::string>{kBob});
        EXPECT_EQ(scene.heard(), (std::vector<Calls>{{}, {}, {}}));

        modem.deliver(responseTo(query));
        modem.deliver(with(indicationFor(query, IndicationType::kCdStatusUpdate),
                           UCE_IND_CDSTATUSUPATE{kBob, 200, "OK", "", {}}));
        EXPECT_EQ(scene.heard(),
                  (std::vector<Calls>{{}, {}, {"onCmdStatus 5 -1", "onSipResponseReceived 5 200 [OK] []"}}));
        EXPECT_TRUE(modem.takeRequests().empty());
    });
}

using OptionsAnswers = std::vector<std::pair<uint32_t, uint16_t>>;

// Longer than the 16-bit length of the answer's phrase.
const std::string kTooLongPhrase(70'000, 'x');

TEST(SharedSim, AnIncomingOptionsIsAnsweredOnceWithWhatAClientSaid) {
    runInFreshProcess([] {
        Scene<SimClient> scene(false);
        ModemControl& modem = scene.modem;
        modem.deliver(with(makeResponse(kInstance, ClientCmdId::kUceVersion), UCE_RESP_GETVERSION{"5.0"}));
        uceaidlservice::UceStatus status;
        scene.clients[2]->optionsService->removeListener(0, scene.clients[2]->clientHandle, &status);
        settle(modem);

        // The client without a listener does not speak for the two that listen.
        sendIncomingOptions(modem, 9);
        EXPECT_EQ(optionsAnswers(modem), OptionsAnswers{});
        const Calls told{"onIncomingOptions [sip:bob@example.com] 9"};
        EXPECT_EQ(scene.heard(), (std::vector<Calls>{told, told, {}}));
        // An answer that cannot go out leaves the OPTIONS to the next.
        uceaidlservice::UceStatus refused;
        scene.clients[0]->optionsService->responseIncomingOptions(0, 9, char16_t(480), kTooLongPhrase, "", {}, 0,
                                                                  &refused);
        EXPECT_EQ(refused.status, uceaidlservice::UceStatusCode::kFailure);
        uceaidlservice::UceStatus answered[2];
        for (size_t i = 0; i < 2; ++i) {
            scene.clients[i]->optionsService->responseIncomingOptions(0, 9, char16_t(480 + i), "", "", {}, 0,
                                                                      &answered[i]);
        }
        EXPECT_EQ(optionsAnswers(modem), (OptionsAnswers{{9, 480}}));
        EXPECT_EQ(answered[0].status, uceaidlservice::UceStatusCode::kSuccess);
        EXPECT_EQ(answered[1].status, uceaidlservice::UceStatusCode::kFailure);

        // When no one listens, the device answers once.
        for (size_t i = 0; i < 2; ++i) {
            scene.clients[i]->optionsService->removeListener(0, scene.clients[i]->clientHandle, &status);
        }
        settle(modem);
        sendIncomingOptions(modem, 10);
        EXPECT_EQ(optionsAnswers(modem), (OptionsAnswers{{10, 200}}));
    });
}

TEST(SharedSlot, AnIncomingOptionsIsAnsweredOnceWithWhatAClientSaid) {
    runInFreshProcess([] {
        Scene<SlotClient> scene(true);
        ModemControl& modem = scene.modem;
        sendIncomingOptions(modem, 9);
        const Calls told{"onIncomingOptions [sip:bob@example.com] 9"};
        EXPECT_EQ(scene.heard(), (std::vector<Calls>{told, told, told}));
        // An answer that cannot go out leaves the OPTIONS to the next.
        rcsuceaidlservice::UceStatusCode refused{};
        scene.clients[0]->optionsService->respondToIncomingOptions(9, {480, kTooLongPhrase, ""}, {}, 0, &refused);
        EXPECT_EQ(refused, rcsuceaidlservice::UceStatusCode::kFailure);
        std::vector<rcsuceaidlservice::UceStatusCode> statuses(3);
        for (size_t i = 0; i < 3; ++i) {
            scene.clients[i]->optionsService->respondToIncomingOptions(9, {static_cast<uint16_t>(480 + i), "Busy", ""},
                                                                       {}, 0, &statuses[i]);
        }
        EXPECT_EQ(optionsAnswers(modem), (OptionsAnswers{{9, 480}}));
        EXPECT_EQ(statuses,
                  (std::vector{rcsuceaidlservice::UceStatusCode::kAccepted, rcsuceaidlservice::UceStatusCode::kFailure,
                               rcsuceaidlservice::UceStatusCode::kFailure}));

        // A transaction id that comes again is as new as the latest, however many others follow until the oldest are
        // forgotten.
        sendIncomingOptions(modem, 10);
        sendIncomingOptions(modem, 9);
        for (uint32_t transaction = 1000; transaction < 1000 + 1023; ++transaction) {
            sendIncomingOptions(modem, transaction);
        }
        for (size_t i = 0; i < 2; ++i) {
            scene.clients[i]->optionsService->respondToIncomingOptions(9, {static_cast<uint16_t>(480 + i), "Busy", ""},
                                                                       {}, 0, &statuses[i]);
        }
        EXPECT_EQ(optionsAnswers(modem), (OptionsAnswers{{9, 480}}));
    });
}

// A slot client that answers an incoming OPTIONS while it is told of it.
class AnsweringOptions final : public clients::SlotOptions {
public:
    ndk::ScopedAStatus onIncomingOptions(const std::string& uri, const std::vector<std::string>& tags,
                                         int32_t tId) override {
        if (const auto answering = service.lock()) {
            rcsuceaidlservice::UceStatusCode status{};
            answering->respondToIncomingOptions(tId, {code, "Busy", ""}, {}, 0, &status);
        }
        return SlotOptions::onIncomingOptions(uri, tags, tId);
    }

    uint16_t code = 0;
    std::weak_ptr<rcsuceaidlservice::IOptionsService> service;
};

TEST(SharedSlot, AnIncomingOptionsIsAnsweredOnceByClientsThatAnswerAsTheyAreTold) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(true);
        std::vector<std::shared_ptr<rcsuceaidlservice::IOptionsService>> services;
        for (uint16_t code = 480; code < 483; ++code) {
            const auto listener = make<AnsweringOptions>();
            listener->code = code;
            services.push_back(fromFactory<rcsuceaidlservice::IOptionsService>(&IImsFactory::createOptionsService,
                                                                               kInstance, listener));
            listener->service = services.back();
        }
        settle(modem);
        modem.takeRequests();
        for (const uint32_t transaction : {9U, 9U, 10U}) {  // the modem may send a transaction id again
            sendIncomingOptions(modem, transaction);
            EXPECT_EQ(optionsAnswers(modem), (OptionsAnswers{{transaction, 480}}));
        }
    });
}

// Each round the three services leave and three new ones take their place, while the modem lends each NOTIFY in a
// buffer that it may have used before and sends the same transaction again, as a restarted modem does.
template <typename Client>
void expectEachNotifyAnsweredOnce(bool singleReg, const char* delivery, bool logging) {
    if (!logging) {
        property_set("vendor.ims.logging", "0");
    }
    Scene<Client> scene(singleReg);
    ModemControl& modem = scene.modem;
    std::vector<std::unique_ptr<Client>> left;  // their clients still hold the services that left
    for (int round = 0; round < 10; ++round) {
        modem.deliver(listNotify(kTransaction));
        EXPECT_EQ(answeredTransactions(modem), std::vector<uint32_t>{kTransaction}) << round;
        const Calls told{delivery};
        EXPECT_EQ(scene.heard(), (std::vector<Calls>{told, told, told})) << round;
        for (const auto& gone : left) {
            EXPECT_EQ(gone->heard(), Calls{}) << round;
        }
        for (auto& client : scene.clients) {
            client->leave(*scene.root);
            left.push_back(std::exchange(client, scene.makeClient(client->clientHandle)));
        }
        settle(modem);
        scene.heard();
    }
}

TEST(SharedSim, EachNotifyIsAnsweredOnceWhateverTheModemAndTheServicesReuse) {
    for (const bool logging : {true, false}) {
        runInFreshProcess([=] { expectEachNotifyAnsweredOnce<SimClient>(false, kSimDelivery, logging); });
    }
}

TEST(SharedSlot, EachNotifyIsAnsweredOnceWhateverTheModemAndTheServicesReuse) {
    for (const bool logging : {true, false}) {
        runInFreshProcess([=] { expectEachNotifyAnsweredOnce<SlotClient>(true, kSlotDelivery, logging); });
    }
}

// While a NOTIFY is being handed out, with the client `blocked` held inside its callback for it, the client `closing`
// closes its services from a thread of its own. The close returns only once the NOTIFY has been handed out, so the
// closing client hears nothing of it afterwards.
template <typename Client>
void expectACloseToAwaitTheNotifyInFlight(bool singleReg, const char* delivery, size_t blocked, size_t closing) {
    Scene<Client> scene(singleReg);
    Inbox<std::string> events;  // in the order they happen
    const auto is = [](std::string event) { return [event](const std::string& seen) { return seen == event; }; };
    logcat::setSink([&](const logcat::Line& line) {
        if (line.text.find("routes in flight") != std::string::npos) {
            events.add("the close waits");
        }
    });
    for (const size_t client : {blocked, closing}) {
        scene.clients[client]->presence->onCall = [&, client](const std::string& call) {
            if (call != delivery) {
                return;
            }
            events.add(std::to_string(client) + " is told");
            if (client == blocked) {
                EXPECT_TRUE(events.waitForOne(is("released")));
                events.add(std::to_string(client) + " returns");
            }
        };
    }
    scene.modem.send(listNotify(kTransaction));
    EXPECT_TRUE(events.waitForOne(is(std::to_string(blocked) + " is told")));

    std::thread closer([&] {
        scene.clients[closing]->leave(*scene.root);
        startedDaemon->waitForMainLoop();
        events.add("closed");
    });
    // Released once the close waits for the NOTIFY or, if it does not, once the close has returned.
    EXPECT_TRUE(
        events.waitForOne([](const std::string& seen) { return seen == "closed" || seen == "the close waits"; }));
    events.add("released");
    closer.join();
    EXPECT_EQ(answeredTransactions(scene.modem), std::vector<uint32_t>{kTransaction});
    logcat::setSink(nullptr);

    // The closing client hears nothing from the moment its close begins, not even while it waits.
    EXPECT_EQ(events.all(), (std::vector<std::string>{std::to_string(blocked) + " is told", "the close waits",
                                                      "released", std::to_string(blocked) + " returns", "closed"}));
}

TEST(SharedSim, AServiceThatClosesWhileItsClientIsToldOfANotifyHearsNothingOnceTheCloseHasReturned) {
    runInFreshProcess([] { expectACloseToAwaitTheNotifyInFlight<SimClient>(false, kSimDelivery, 1, 1); });
}

// The slot hands a NOTIFY to its services in the order they started.
TEST(SharedSlot, AServiceThatClosesWhileAnotherClientIsToldOfANotifyHearsNothingOnceTheCloseHasReturned) {
    runInFreshProcess([] { expectACloseToAwaitTheNotifyInFlight<SlotClient>(true, kSlotDelivery, 0, 1); });
}

TEST(SharedSim, AClientsDeathEndsAllOfItsServicesAndNoOneElses) {
    runInFreshProcess([] {
        Scene<SimClient> scene(false);  // the root holds the last client's listener
        ModemControl& modem = scene.modem;
        const auto exists = [&](const SimClient& client) {
            std::shared_ptr<uceaidlservice::IPresenceService> presence;
            std::shared_ptr<uceaidlservice::IOptionsService> options;
            scene.root->getPresenceService(client.presence->serviceHandle, &presence);
            scene.root->getOptionsService(client.options->serviceHandle, &options);
            EXPECT_EQ(presence != nullptr, options != nullptr);
            return presence != nullptr;
        };

        scene.clients[2]->die();
        settle(modem);
        EXPECT_EQ(std::vector<bool>({exists(*scene.clients[0]), exists(*scene.clients[1]), exists(*scene.clients[2])}),
                  (std::vector<bool>{true, true, false}));
        modem.deliver(listNotify(kTransaction));
        EXPECT_EQ(answeredTransactions(modem), std::vector<uint32_t>{kTransaction});
        EXPECT_EQ(scene.heard(), (std::vector<Calls>{{kSimDelivery}, {kSimDelivery}, {}}));

        // One whose listener was replaced long ago.
        scene.clients[0]->die();
        settle(modem);
        EXPECT_FALSE(exists(*scene.clients[0]));
        EXPECT_TRUE(exists(*scene.clients[1]));
        EXPECT_EQ(modem.takeOptionsClientNotices(), Notices{});

        scene.clients[1]->die();
        settle(modem);
        EXPECT_FALSE(exists(*scene.clients[1]));
        EXPECT_EQ(modem.takeOptionsClientNotices(), (Notices{{kInstance, 0}}));
    });
}

TEST(SharedSlot, AClosedPresenceServiceHearsNothingWhateverOthersDo) {
    runInFreshProcess([] {
        Scene<SlotClient> scene(true);
        ModemControl& modem = scene.modem;
        const auto expectHeard = [&](const std::vector<Calls>& expected) {
            modem.deliver(listNotify(kTransaction));
            EXPECT_EQ(answeredTransactions(modem), std::vector<uint32_t>{kTransaction});
            EXPECT_EQ(scene.heard(), expected);
        };
        rcsuceaidlservice::UceStatusCode status{};
        scene.clients[1]->presenceService->closeService(&status);
        settle(modem);
        expectHeard({{kSlotDelivery}, {}, {kSlotDelivery}});

        scene.clients[0]->presenceService->closeService(&status);
        settle(modem);
        expectHeard({{}, {}, {kSlotDelivery}});

        scene.clients[2]->die();
        settle(modem);
        modem.deliver(listNotify(kTransaction));
        EXPECT_EQ(scene.heard(), (std::vector<Calls>{{}, {}, {}}));
    });
}

// A client that closes inside the first of two NOTIFYs that come back to back hears nothing of the second, whenever
// the main loop gets to the rest of the close. Once no presence service is live, the server hears that there is no
// such subscription, and ends it.
template <typename Client>
void expectACloseInsideACallbackToEndTheHearing(bool singleReg, const char* delivery) {
    Scene<Client> scene(singleReg, 4);
    ModemControl& modem = scene.modem;
    std::atomic<bool> closed = false;
    scene.clients[0]->presence->onCall = [&](const std::string& call) {
        if (call == delivery && !closed.exchange(true)) {
            scene.clients[0]->leave(*scene.root);
        }
    };
    {
        MainLoopHold hold(modem);
        modem.send(listNotify(1));
        modem.send(listNotify(2));
        modem.waitUntilIdle();
    }
    settle(modem);
    EXPECT_EQ(scene.heard(),
              (std::vector<Calls>{{delivery}, {delivery, delivery}, {delivery, delivery}, {delivery, delivery}}));
    EXPECT_EQ(answeredTransactions(modem), (std::vector<uint32_t>{1, 2}));

    for (size_t client = 1; client < scene.clients.size(); ++client) {
        scene.clients[client]->leave(*scene.root);
    }
    settle(modem);
    modem.deliver(listNotify(3));
    EXPECT_EQ(scene.heard(), std::vector<Calls>(4));
    const std::vector<RcsIpcMessage> answers = takeRequests(modem, ClientCmdId::kNotifyAnswer);
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_EQ(sample::answerCode(answers.front()), 481);
}

TEST(SharedSim, AClientThatClosesInsideACallbackHearsNothingMore) {
    runInFreshProcess([] { expectACloseInsideACallbackToEndTheHearing<SimClient>(false, kSimDelivery); });
}

TEST(SharedSlot, AClientThatClosesInsideACallbackHearsNothingMore) {
    runInFreshProcess([] { expectACloseInsideACallbackToEndTheHearing<SlotClient>(true, kSlotDelivery); });
}

TEST(SharedSlot, TheModemHearsOfTheFirstAndTheLastOptionsService) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(true);
        std::vector<std::unique_ptr<SlotClient>> clients;
        for (int i = 0; i < 3; ++i) {
            clients.push_back(std::make_unique<SlotClient>());
        }
        settle(modem);
        EXPECT_EQ(modem.takeOptionsClientNotices(), (Notices{{kInstance, 1}}));

        rcsuceaidlservice::UceStatusCode status{};
        clients[2]->optionsService->closeService(&status);  // the one that the slot keeps
        settle(modem);
        clients[0]->die();
        settle(modem);
        EXPECT_EQ(modem.takeOptionsClientNotices(), Notices{});

        clients[1]->optionsService->closeService(&status);
        settle(modem);
        EXPECT_EQ(modem.takeOptionsClientNotices(), (Notices{{kInstance, 0}}));
        clients.push_back(std::make_unique<SlotClient>());
        settle(modem);
        EXPECT_EQ(modem.takeOptionsClientNotices(), (Notices{{kInstance, 1}}));
    });
}

}  // namespace
