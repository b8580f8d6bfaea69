// Clients that share a SIM, a slot or a handle scheme, each through the started module's binder interfaces: what one
// does, or its death, never reaches the other's service, and the modem hears what the clients as a whole mean.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>

#include "aidl/factoryaidlservice.h"
#include "aidl/uceaidlservice/Root.h"
#include "host/HostDaemon.h"
#include "host/SampleNotify.h"
#include "imsframework/ModemValues.h"
#include "modem/CapabilityMessages.h"
#include "modem/Connections.h"
#include "module/StartedModule.h"
#include "support/CapabilityClients.h"
#include "support/CmClients.h"
#include "support/FakeResolver.h"
#include "support/FreshProcess.h"
#include "support/LogCapture.h"
#include "support/SessionClient.h"
#include "support/SipClients.h"

namespace {

using namespace scene;

TEST(SharedSlot, TransportServicesOfASlotNeverShareAConnectionHandle) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(true);
        // More services than the low byte of an aligned address has values, so that two of them would meet.
        constexpr size_t kClients = 40;
        struct Client {
            std::shared_ptr<SipTransportClient> owner = make<SipTransportClient>();
            std::shared_ptr<rcssipaidlservice::ISipTransportService> service;
            std::shared_ptr<SipConnectionClient> user = make<SipConnectionClient>();
            rcssipaidlservice::SipConnectionInfo connection;
        };
        std::vector<Client> clients(kClients);
        std::map<int64_t, Client*> byHandle;
        for (Client& client : clients) {
            client.service = fromFactory<rcssipaidlservice::ISipTransportService>(
                &IImsFactory::createRcsSipTransportService, kInstance, client.owner);
            rcssipaidlservice::SipTransportStatusCode status{};
            client.service->createConnection(client.user, "tag;", 0, &client.connection, &status);
            byHandle[client.connection.handle] = &client;
        }
        EXPECT_EQ(byHandle.size(), kClients);

        // Each verification makes one creation request, and each creation reaches its own client once.
        for (const RcsIpcMessage& verification : takeRequests(modem, ClientCmdId::kVerifyFeatureTags)) {
            modem.send(with(responseTo(verification), std::string()));
        }
        const std::vector<RcsIpcMessage> creations = takeRequests(modem, ClientCmdId::kCreateConnection);
        EXPECT_EQ(creations.size(), kClients);
        std::map<uint64_t, int64_t> connectionOfModemHandle;
        for (const RcsIpcMessage& creation : creations) {
            const uint64_t modemHandle = 100 + connectionOfModemHandle.size();
            connectionOfModemHandle[modemHandle] = fromUserData(creation.getUserData());
            modem.send(with(responseTo(creation), modemHandle));
        }
        for (const auto& [modemHandle, handle] : connectionOfModemHandle) {
            const std::string text = std::to_string(handle);
            modem.send(
                with(makeIndication(kInstance, IndicationType::kIncomingMessage, static_cast<int64_t>(modemHandle)),
                     CM_INCOMING_MESSAGE{{text.begin(), text.end()}, "", 0}));
        }
        modem.waitUntilIdle();
        for (const auto& [handle, client] : byHandle) {
            EXPECT_EQ(client->user->calls.take(), (Calls{"created 0", "message " + std::to_string(handle)}));
        }
    });
}

// Both clients' services get one NOTIFY, and each client hears `delivery` of it; the modem has one answer.
template <typename Client>
void expectOneAnswerAndBothDeliveries(ModemControl& modem, const std::shared_ptr<Client>& first,
                                      const std::shared_ptr<Client>& second, const std::string& delivery) {
    settle(modem);
    for (const auto& client : {first, second}) {
        client->calls.take();
    }
    modem.deliver(listNotify(258));
    EXPECT_EQ(answeredTransactions(modem), std::vector<uint32_t>{258});
    for (const auto& client : {first, second}) {
        EXPECT_EQ(client->calls.take(), Calls{delivery});
    }
}

TEST(SharedSim, EachNotifyIsAnsweredOnceAndReachesEveryPresenceService) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(false);
        const auto root = binder::findService<uceaidlservice::IUceService>();
        const auto first = make<clients::SimPresence>();
        const auto second = make<clients::SimPresence>();
        uceaidlservice::UceStatus status;
        root->createPresenceService(first, 1, kIccId, &status);
        root->createPresenceService(second, 2, kIccId, &status);
        expectOneAnswerAndBothDeliveries(modem, first, second,
                                         "onListContactCapInfoReceived [sip:friends@example.com] 1");
    });
}

TEST(SharedSlot, EachNotifyIsAnsweredOnceAndReachesEveryPresenceService) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(true);
        // The manager keeps the first; the second lives by its client alone.
        const auto first = make<clients::SlotPresence>();
        const auto second = make<clients::SlotPresence>();
        const auto kept =
            fromFactory<rcsuceaidlservice::IPresenceService>(&IImsFactory::createPresenceService, kInstance, first);
        const auto replacing =
            fromFactory<rcsuceaidlservice::IPresenceService>(&IImsFactory::createPresenceService, kInstance, second);
        expectOneAnswerAndBothDeliveries(modem, first, second, "onSubscriptionInfoReceived 0 0 1 1");
    });
}

TEST(SharedSim, TheModemHearsOfTheFirstAndLastOptionsServiceOnly) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(false);
        const auto root = binder::findService<uceaidlservice::IUceService>();
        const auto leaving = make<clients::SimOptions>();
        const auto staying = make<clients::SimOptions>();
        uceaidlservice::UceStatus status;
        root->createOptionsService(leaving, 1, kIccId, &status);
        root->createOptionsService(staying, 2, kIccId, &status);
        settle(modem);
        EXPECT_EQ(modem.takeOptionsClientNotices(), (Notices{{kInstance, 1}}));
        leaving->calls.take();
        staying->calls.take();

        root->destroyOptionsService(leaving->serviceHandle);
        settle(modem);
        EXPECT_EQ(modem.takeOptionsClientNotices(), Notices{});
        // The whole transaction id, which a client's answer names.
        sendIncomingOptions(modem, 0x12345);
        EXPECT_EQ(leaving->calls.take(), Calls{});
        EXPECT_EQ(staying->calls.take(), Calls{"onIncomingOptions [sip:bob@example.com] 74565"});

        root->destroyOptionsService(staying->serviceHandle);
        settle(modem);
        EXPECT_EQ(modem.takeOptionsClientNotices(), (Notices{{kInstance, 0}}));
    });
}

void reportUnavailable(ModemControl& modem) {
    modem.deliver(with(makeIndication(kInstance, IndicationType::kServiceAvailable),
                       UCE_IND_SERVICEAVAILABLE{UCE_IND_SERVICEAVAILABLE::Status::kUnavailable, {}}));
    modem.waitUntilIdle();
}

void killAndSettle(ModemControl& modem, ndk::ICInterface& client) {
    binder::kill(client);
    binder::waitForDeathNotices();
    settle(modem);
}

TEST(SharedSlot, OnlyTheDeathOfTheClientWhoseServiceTheSlotKeepsRemovesIt) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(true);
        const auto keeping = make<clients::SlotPresence>();
        const auto later = make<clients::SlotPresence>();
        // The slot keeps the first service, which hears the modem although its client holds no reference to it.
        fromFactory<rcsuceaidlservice::IPresenceService>(&IImsFactory::createPresenceService, kInstance, keeping);
        const auto notKept =
            fromFactory<rcsuceaidlservice::IPresenceService>(&IImsFactory::createPresenceService, kInstance, later);
        settle(modem);
        keeping->calls.take();

        killAndSettle(modem, *later);
        reportUnavailable(modem);
        EXPECT_EQ(keeping->calls.take(), Calls{"onServiceStatus 1"});

        // Once the first client dies, the slot keeps the next one.
        killAndSettle(modem, *keeping);
        const auto next = make<clients::SlotPresence>();
        fromFactory<rcsuceaidlservice::IPresenceService>(&IImsFactory::createPresenceService, kInstance, next);
        settle(modem);
        next->calls.take();
        reportUnavailable(modem);
        EXPECT_EQ(next->calls.take(), Calls{"onServiceStatus 1"});
    });
}

TEST(SharedSlot, TheDeathOfAClientWhoseOptionsServiceWasReplacedTellsTheModemNothing) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(true);
        const auto replaced = make<clients::SlotOptions>();
        const auto current = make<clients::SlotOptions>();
        // Its notice comes while the replaced service is still held.
        const auto held =
            fromFactory<rcsuceaidlservice::IOptionsService>(&IImsFactory::createOptionsService, kInstance, replaced);
        fromFactory<rcsuceaidlservice::IOptionsService>(&IImsFactory::createOptionsService, kInstance, current);
        settle(modem);
        modem.takeOptionsClientNotices();
        current->calls.take();

        killAndSettle(modem, *replaced);
        EXPECT_EQ(modem.takeOptionsClientNotices(), Notices{});
        sendIncomingOptions(modem, 7);
        modem.waitUntilIdle();
        EXPECT_EQ(current->calls.take(), Calls{"onIncomingOptions [sip:bob@example.com] 7"});

        killAndSettle(modem, *current);
        EXPECT_EQ(modem.takeOptionsClientNotices(), (Notices{{kInstance, 0}}));
    });
}

class CmScene {
public:
    CmScene() : mModem(startModule(false)) {}

    struct Connection : imscmaidlservice::ConnectionInfo {
        std::shared_ptr<CmConnectionClient> client = make<CmConnectionClient>();
    };

    // A client's service on the SIM, ready.
    std::shared_ptr<CmServiceClient> open() {
        auto owner = make<CmServiceClient>();
        imscmaidlservice::ServiceListenerToken token;
        imscmaidlservice::StatusCode status{};
        mManager->InitializeService(kIccId, owner, 0, &token, &status);
        settle(mModem);
        return owner;
    }

    // A connection that waits for the modem, and its creation request.
    std::pair<Connection, RcsIpcMessage> request(const CmServiceClient& owner) {
        Connection connection;
        mManager->createConnection(owner.handle, connection.client, "tag", &connection);
        auto requests = takeRequests(mModem, ClientCmdId::kCreateConnection);
        EXPECT_EQ(requests.size(), 1U);
        return {std::move(connection), requests.empty() ? RcsIpcMessage() : requests.front()};
    }

    // The modem handles of the close requests since the last look.
    std::vector<uint64_t> closedHandles() {
        std::vector<uint64_t> handles;
        for (const RcsIpcMessage& request : takeRequests(mModem, ClientCmdId::kCloseConnection)) {
            handles.push_back(request.record<CloseConnectionCommand>()->modemHandle);
        }
        return handles;
    }

    // Whether each command is refused, and nothing goes to the modem.
    bool refusesCommands(imscmaidlservice::IImsCMConnection& connection) {
        using imscmaidlservice::StatusCode;
        StatusCode sent = StatusCode::kSuccess;
        StatusCode closed = StatusCode::kSuccess;
        StatusCode allClosed = StatusCode::kSuccess;
        connection.sendMessage({{}, {{imscmaidlservice::OutgoingMessage::kBytesKey, {'x'}}}}, 1, &sent);
        connection.closeTransaction("call", 2, &closed);
        connection.closeAllTransactions(3, &allClosed);
        mModem.waitUntilIdle();
        return sent == StatusCode::kFailure && closed == StatusCode::kFailure && allClosed == StatusCode::kFailure &&
               mModem.takeRequests().empty();
    }

    ModemControl& mModem;
    const std::shared_ptr<imscmaidlservice::IImsCmService> mManager =
        binder::findService<imscmaidlservice::IImsCmService>();
};

TEST(SharedConnectionManager, AConnectionWithoutItsModemHandleSendsNothingAndIsClosedOnTheAnswer) {
    runInFreshProcess([] {
        CmScene scene;
        const auto owner = scene.open();
        const auto other = scene.open();
        auto [early, earlyCreation] = scene.request(*owner);
        auto [waiting, waitingCreation] = scene.request(*other);

        // Nothing goes out under handle 0, so no answer can reach the other client's waiting connection.
        EXPECT_TRUE(scene.refusesCommands(*early.connection));
        scene.mModem.deliver(with(makeResponse(kInstance, ClientCmdId::kSendMessage, kModemSuccess, 1), uint64_t{0}));
        EXPECT_EQ(waiting.client->calls.take(), Calls{});

        // Closed before the modem made it: the modem's connection is closed once its handle is known.
        imscmaidlservice::StatusCode status{};
        scene.mManager->closeConnection(owner->handle, early.connectionHandle, &status);
        EXPECT_EQ(status, imscmaidlservice::StatusCode::kSuccess);
        EXPECT_EQ(scene.closedHandles(), std::vector<uint64_t>{});
        scene.mModem.deliver(with(responseTo(earlyCreation), uint64_t{55}));
        EXPECT_EQ(scene.closedHandles(), std::vector<uint64_t>{55});
        EXPECT_EQ(early.client->calls.take(), Calls{});

        // Closed by its service: it no longer sends under its old handle.
        scene.mModem.deliver(with(responseTo(waitingCreation), uint64_t{66}));
        EXPECT_EQ(waiting.client->calls.take(), Calls{"onConnectionEvent 6 tag"});
        scene.mManager->closeConnection(other->handle, waiting.connectionHandle, &status);
        EXPECT_EQ(scene.closedHandles(), std::vector<uint64_t>{66});
        EXPECT_TRUE(scene.refusesCommands(*waiting.connection));
    });
}

// A client's transport service of the slot, and one connection of it, whose creation the modem has been asked for.
struct SipScene {
    explicit SipScene(ModemControl& modem) {
        rcssipaidlservice::SipTransportStatusCode status{};
        service->createConnection(user, "tag;", 0, &connection, &status);
        for (const RcsIpcMessage& verification : takeRequests(modem, ClientCmdId::kVerifyFeatureTags)) {
            modem.send(with(responseTo(verification), std::string()));
        }
        const auto creations = takeRequests(modem, ClientCmdId::kCreateConnection);
        EXPECT_EQ(creations.size(), 1U);
        creation = creations.empty() ? RcsIpcMessage() : creations.front();
    }

    // Whether each command on the connection is refused, and nothing goes to the modem.
    bool refusesCommands(ModemControl& modem) const {
        using Status = rcssipaidlservice::SipTransportStatusCode;
        Status sent = Status::kSuccess;
        Status closed = Status::kSuccess;
        Status allClosed = Status::kSuccess;
        connection.connection->sendMessage({{{4001, "a"}}, {'x'}}, 1, &sent);
        connection.connection->closeTransaction("call", 2, &closed);
        connection.connection->closeAllTransactions(3, &allClosed);
        modem.waitUntilIdle();
        return sent == Status::kFailure && closed == Status::kFailure && allClosed == Status::kFailure &&
               modem.takeRequests().empty();
    }

    void close() const {
        rcssipaidlservice::SipTransportStatusCode status{};
        service->closeConnection(connection.handle, rcssipaidlservice::ReasonCode{}, 0, &status);
        EXPECT_EQ(status, rcssipaidlservice::SipTransportStatusCode::kSuccess);
    }

    std::shared_ptr<SipTransportClient> owner = make<SipTransportClient>();
    std::shared_ptr<rcssipaidlservice::ISipTransportService> service =
        fromFactory<rcssipaidlservice::ISipTransportService>(&IImsFactory::createRcsSipTransportService, kInstance,
                                                             owner);
    std::shared_ptr<SipConnectionClient> user = make<SipConnectionClient>();
    rcssipaidlservice::SipConnectionInfo connection;
    RcsIpcMessage creation;
};

TEST(SharedSlot, ASipConnectionWithoutItsModemHandleSendsNothingAndIsClosedOnTheAnswer) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(true);
        const SipScene early(modem);
        const SipScene waiting(modem);
        const auto closedHandles = [&] {
            std::vector<uint64_t> handles;
            for (const RcsIpcMessage& request : takeRequests(modem, ClientCmdId::kCloseConnection)) {
                handles.push_back(request.record<CloseConnectionCommand>()->modemHandle);
            }
            return handles;
        };
        EXPECT_TRUE(early.refusesCommands(modem));

        // Closed before the modem made it: the modem's connection is closed once its handle is known.
        early.close();
        EXPECT_EQ(closedHandles(), std::vector<uint64_t>{});
        modem.deliver(with(responseTo(early.creation), uint64_t{55}));
        EXPECT_EQ(closedHandles(), std::vector<uint64_t>{55});
        EXPECT_EQ(early.user->calls.take(), Calls{"destroyed 0 0"});

        // Closed by its service: it no longer sends under its old handle.
        modem.deliver(with(responseTo(waiting.creation), uint64_t{66}));
        EXPECT_EQ(waiting.user->calls.take(), Calls{"created 0"});
        waiting.close();
        EXPECT_EQ(closedHandles(), std::vector<uint64_t>{66});
        EXPECT_TRUE(waiting.refusesCommands(modem));
    });
}

TEST(SharedSlot, ASipConnectionWithoutItsModemHandleStillClearsItsDialogs) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(true);
        const auto subscriber = make<SessionClient>();
        connectionaidlservice::StatusCode subscribed{};
        fromFactory<connectionaidlservice::IConnectionService>(&IImsFactory::createConnectionService, kInstance)
            ->subscribeForSessionUpdate(subscriber, &subscribed);
        const SipScene waiting(modem);
        rcssipaidlservice::ISipConnection& connection = *waiting.connection.connection;
        using Status = rcssipaidlservice::SipTransportStatusCode;
        Status status{};
        connection.updateSessionContent("a", {{1, sdpWithPort(10)}}, &status);
        connection.updateSessionContent("b", {{1, sdpWithPort(20)}}, &status);
        settle(modem);
        EXPECT_EQ(subscriber->calls.take(), (Calls{"active a [1: 1@192.0.2.1:10]", "active b [1: 1@192.0.2.1:20]"}));

        // The modem hears nothing, but the dialogs end all the same.
        connection.closeTransaction("b", 0, &status);
        EXPECT_EQ(status, Status::kFailure);
        settle(modem);
        EXPECT_EQ(subscriber->calls.take(), Calls{"closed b"});
        connection.closeAllTransactions(0, &status);
        EXPECT_EQ(status, Status::kFailure);
        settle(modem);
        EXPECT_EQ(subscriber->calls.take(), Calls{"closed a"});
        EXPECT_TRUE(modem.takeRequests().empty());
    });
}

TEST(SharedSlot, OnlyAModemHandleThatTheModemGaveAddressesASipConnection) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(true);
        const SipScene waiting(modem);
        const SipScene refused(modem);
        constexpr uint16_t kModemFailure = 1;
        modem.deliver(with(responseTo(refused.creation, kModemFailure), uint64_t{0}));
        EXPECT_EQ(refused.user->calls.take().size(), 1U);
        const auto reachesNobody = [&](int64_t addressee) {
            modem.deliver(with(makeIndication(kInstance, IndicationType::kIncomingMessage, addressee),
                               CM_INCOMING_MESSAGE{{'x'}, "", 0}));
            modem.deliver(
                with(makeResponse(kInstance, ClientCmdId::kSendMessage, kModemSuccess, 1), uint64_t(addressee)));
            return waiting.user->calls.take().empty() && refused.user->calls.take().empty();
        };
        // Neither the local handle of a connection that waits for the modem nor the 0 of a refused one.
        EXPECT_TRUE(reachesNobody(waiting.connection.handle));
        EXPECT_TRUE(reachesNobody(0));

        modem.deliver(with(responseTo(waiting.creation), uint64_t{77}));
        EXPECT_EQ(waiting.user->calls.take(), Calls{"created 0"});
        EXPECT_FALSE(reachesNobody(77));
    });
}

TEST(SharedConnectionManager, AConnectionClosedBeforeTheModemsAnswerKeepsItsHandleUntilTheAnswer) {
    runInFreshProcess([] {
        CmScene scene;
        const auto owner = scene.open();
        using imscmaidlservice::StatusCode;
        StatusCode status{};
        auto [first, firstCreation] = scene.request(*owner);
        scene.mManager->closeConnection(owner->handle, first.connectionHandle, &status);
        auto [second, secondCreation] = scene.request(*owner);
        EXPECT_NE(second.connectionHandle, first.connectionHandle);
        scene.mManager->closeConnection(owner->handle, first.connectionHandle, &status);
        EXPECT_EQ(status, StatusCode::kFailure) << "closed for its client";

        // The late answer is the first connection's alone: the modem's connection closes, the second hears nothing.
        scene.mModem.deliver(with(responseTo(firstCreation), uint64_t{55}));
        EXPECT_EQ(scene.closedHandles(), std::vector<uint64_t>{55});
        EXPECT_EQ(second.client->calls.take(), Calls{});
        scene.mModem.deliver(with(responseTo(secondCreation), uint64_t{66}));
        EXPECT_EQ(second.client->calls.take(), Calls{"onConnectionEvent 6 tag"});

        // Once the answer has come, the handle is given out again.
        scene.mManager->closeConnection(owner->handle, second.connectionHandle, &status);
        EXPECT_EQ(scene.closedHandles(), std::vector<uint64_t>{66});
        EXPECT_EQ(scene.request(*owner).first.connectionHandle, first.connectionHandle);
    });
}

TEST(SharedSlot, ASipConnectionClosedBeforeTheModemsAnswerKeepsItsHandleUntilTheAnswer) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(true);
        const SipScene first(modem);
        first.close();
        const auto user = make<SipConnectionClient>();
        rcssipaidlservice::SipConnectionInfo second;
        rcssipaidlservice::SipTransportStatusCode status{};
        first.service->createConnection(user, "tag;", 0, &second, &status);
        EXPECT_NE(second.handle, first.connection.handle);
        const auto verifications = takeRequests(modem, ClientCmdId::kVerifyFeatureTags);
        ASSERT_EQ(verifications.size(), 1U);

        // The late answer is the first connection's alone: the modem's connection closes, the second hears nothing.
        modem.deliver(with(responseTo(first.creation), uint64_t{55}));
        EXPECT_EQ(takeRequests(modem, ClientCmdId::kCloseConnection).size(), 1U);
        EXPECT_EQ(user->calls.take(), Calls{});
        EXPECT_EQ(first.user->calls.take(), Calls{"destroyed 0 0"});

        modem.deliver(with(responseTo(verifications.front()), std::string()));
        const auto creations = takeRequests(modem, ClientCmdId::kCreateConnection);
        ASSERT_EQ(creations.size(), 1U);
        modem.deliver(with(responseTo(creations.front()), uint64_t{66}));
        EXPECT_EQ(user->calls.take(), Calls{"created 0"});
    });
}

TEST(SharedSlot, OnlyAConnectionWhoseAnswerIsToComeIsSaidToCloseOnIt) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(true);
        const SipScene waiting(modem);
        const SipScene refused(modem);
        modem.deliver(with(responseTo(refused.creation, 1), uint64_t{0}));
        rcssipaidlservice::SipConnectionInfo refusedHere;  // never sent: its feature tags are empty
        rcssipaidlservice::SipTransportStatusCode status{};
        waiting.service->createConnection(make<SipConnectionClient>(), "", 0, &refusedHere, &status);
        settle(modem);

        const struct {
            const SipScene& scene;
            int64_t handle;
            size_t lines;
        } cases[] = {{waiting, waiting.connection.handle, 1},
                     {refused, refused.connection.handle, 0},
                     {waiting, refusedHere.handle, 0}};
        for (const auto& [scene, handle, lines] : cases) {
            const LogCapture log;
            scene.service->closeConnection(handle, rcssipaidlservice::ReasonCode{}, 0, &status);
            EXPECT_EQ(status, rcssipaidlservice::SipTransportStatusCode::kSuccess);
            EXPECT_EQ(log.count("has no modem handle yet, closing it on the answer"), lines) << handle;
        }
    });
}

TEST(SharedModule, ASlowHostNameLookupHoldsUpNoOtherService) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(true);
        modem.insertSim(2, "sim2");
        const auto subscriber = make<SessionClient>();
        connectionaidlservice::StatusCode subscribed{};
        fromFactory<connectionaidlservice::IConnectionService>(&IImsFactory::createConnectionService, kInstance)
            ->subscribeForSessionUpdate(subscriber, &subscribed);
        const auto owner = make<SipTransportClient>();
        const auto transport = fromFactory<rcssipaidlservice::ISipTransportService>(
            &IImsFactory::createRcsSipTransportService, kInstance, owner);
        rcssipaidlservice::SipConnectionInfo info;
        rcssipaidlservice::SipTransportStatusCode status{};
        transport->createConnection(make<SipConnectionClient>(), "tag;", 0, &info, &status);
        ASSERT_NE(info.connection, nullptr);
        for (const RcsIpcMessage& verification : takeRequests(modem, ClientCmdId::kVerifyFeatureTags)) {
            modem.send(with(responseTo(verification), std::string()));
        }
        for (const RcsIpcMessage& creation : takeRequests(modem, ClientCmdId::kCreateConnection)) {
            modem.deliver(with(responseTo(creation), uint64_t{77}));
        }

        std::thread caller([&] {
            rcssipaidlservice::SipTransportStatusCode updated{};
            const std::string sdp =
                std::string("v=0\r\nc=IN IP4 ") + fakeresolver::kHeldHost + "\r\nm=audio 5000 TCP *\r\n";
            info.connection->updateSessionContent("call", {{1, sdp}}, &updated);
        });
        ASSERT_TRUE(fakeresolver::waitForHeldLookup());
        // The main thread has the session service's work to do, and then another slot's.
        info.connection->closeTransaction("call", 0, &status);
        EXPECT_EQ(status, rcssipaidlservice::SipTransportStatusCode::kSuccess);
        const auto other = make<clients::SlotOptions>();
        const auto options =
            fromFactory<rcsuceaidlservice::IOptionsService>(&IImsFactory::createOptionsService, 2, other);
        EXPECT_TRUE(other->calls.waitForCount(1));
        fakeresolver::releaseHeldLookups();
        caller.join();
    });
}

}  // namespace
