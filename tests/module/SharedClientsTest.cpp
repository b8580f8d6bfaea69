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

// The modem handles of the close requests since the last look; the other requests are dropped.
std::vector<uint64_t> closedHandles(ModemControl& modem) {
    std::vector<uint64_t> handles;
    // The handles keep the order of the requests, and callers compare whole vectors: answers
    // delivered for 56 and then 55 have to give {56, 55}, not the reverse.
    for (const RcsIpcMessage& request : takeRequests(modem, ClientCmdId::kCloseConnection)) {
        handles.push_back(request.record<CloseConnectionCommand>()->modemHandle);
    }
    return handles;
}

TEST(SharedSlot, TransportServicesOfASlotNeverShareAConnectionHandle) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(true);
        // More services than the low byte of an aligned address has values, so that two of them would meet.
        constexpr size_t kClients = 40;
        // One client with all it holds. Its service stays referenced for the whole test, so the 40
        // services exist at the same time and none can take over the address or handle of one
        // already released.
        struct Client {
            std::shared_ptr<SipTransportClient> owner = make<SipTransportClient>();
            std::shared_ptr<rcssipaidlservice::ISipTransportService> service;
            std::shared_ptr<SipConnectionClient> user = make<SipConnectionClient>();
            rcssipaidlservice::SipConnectionInfo connection;
        };
        // The vector gets its full size here and does not grow afterwards, because byHandle stores
        // pointers to its elements and a reallocation would leave them dangling.
        std::vector<Client> clients(kClients);
        std::map<int64_t, Client*> byHandle;
        for (Client& client : clients) {
            client.service = fromFactory<rcssipaidlservice::ISipTransportService>(
                &IImsFactory::createRcsSipTransportService, kInstance, client.owner);
            rcssipaidlservice::SipTransportStatusCode status{};
            client.service->createConnection(client.user, "tag;", 0, &client.connection, &status);
            byHandle[client.connection.handle] = &client;
        }
        // Two connections with the same handle would overwrite one another's map entry, so a
        // single collision already brings the size down to 39.
        EXPECT_EQ(byHandle.size(), kClients);

        // Each verification makes one creation request, and each creation reaches its own client once.
        for (const RcsIpcMessage& verification : takeRequests(modem, ClientCmdId::kVerifyFeatureTags)) {
            // The module asks for a connection's creation after its feature tags are answered, so
            // these answers have to go out before the creation requests are taken.
            modem.send(with(responseTo(verification), std::string()));
        }
        const std::vector<RcsIpcMessage> creations = takeRequests(modem, ClientCmdId::kCreateConnection);
        EXPECT_EQ(creations.size(), kClients);
        std::map<uint64_t, int64_t> connectionOfModemHandle;
        for (const RcsIpcMessage& creation : creations) {
            // The size is read before the new entry goes in, so the modem handles run from 100 to
            // 139 and differ even if two creations carried the same local handle.
            const uint64_t modemHandle = 100 + connectionOfModemHandle.size();
            connectionOfModemHandle[modemHandle] = clientUserData(creation.getUserData());  // the local handle
            modem.send(with(responseTo(creation), modemHandle));
        }
        for (const auto& [modemHandle, handle] : connectionOfModemHandle) {
            // The message sent to a modem handle has as its text the local handle it was made for,
            // in decimal, so the client that hears it shows where the module routed it.
            const std::string text = std::to_string(handle);
            modem.send(
                with(makeIndication(kInstance, IndicationType::kIncomingMessage, static_cast<int64_t>(modemHandle)),
                     CM_INCOMING_MESSAGE{{text.begin(), text.end()}, "", 0}));
        }
        // The answers and messages above were sent without waiting for their effect, so the
        // clients' calls can be compared only after the module has worked through them.
        modem.waitUntilIdle();
        for (const auto& [handle, client] : byHandle) {
            // Comparing the whole list catches a misrouted message at both ends: the right client
            // lacks its line, and the wrong one has a line with a foreign number. A second
            // "created 0" would fail as well.
            EXPECT_EQ(client->user->calls.take(), (Calls{"created 0", "message " + std::to_string(handle)}));
        }
    });
}

// Both clients' services get one NOTIFY, and each client hears `delivery` of it; the modem has one answer.
template <typename Client>
void expectOneAnswerAndBothDeliveries(ModemControl& modem, const std::shared_ptr<Client>& first,
                                      const std::shared_ptr<Client>& second, const std::string& delivery) {
    // What the clients hear because of their services' creation has to arrive before it is thrown
    // away; a late call would otherwise be counted as a delivery of the NOTIFY.
    settle(modem);
    for (const auto& client : {first, second}) {
        client->calls.take();
    }
    modem.deliver(listNotify(258));
    // If each of the two services answered for itself, this list would be {258, 258}, so comparing
    // the whole vector checks the count as well as the id.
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
        // Both services are made for the same ICC id and differ in their client and in the number
        // passed with it, which is what makes them share one SIM.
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
        // Neither pointer is read again; they keep both services referenced until the NOTIFY has
        // been delivered.
        const auto kept =
            fromFactory<rcsuceaidlservice::IPresenceService>(&IImsFactory::createPresenceService, kInstance, first);
        const auto replacing =
            fromFactory<rcsuceaidlservice::IPresenceService>(&IImsFactory::createPresenceService, kInstance, second);
        expectOneAnswerAndBothDeliveries(modem, first, second, "onSubscriptionInfoReceived 0 0 1 1");
    });
}

// A notice pairs the slot with 1 when its first options service appears and with 0 when its last
// one goes. The test follows the number of services from 2 to 1 to 0 and expects no notice for the
// step between.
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
        // Two services were created, yet one notice is expected: a second {kInstance, 1} would
        // make the vectors differ.
        EXPECT_EQ(modem.takeOptionsClientNotices(), (Notices{{kInstance, 1}}));
        leaving->calls.take();
        staying->calls.take();

        // The first service created is the one that leaves, so the remaining one has to go on
        // receiving although it was not the one that caused the notice.
        root->destroyOptionsService(leaving->serviceHandle);
        settle(modem);
        EXPECT_EQ(modem.takeOptionsClientNotices(), Notices{});
        // The whole transaction id, which a client's answer names.
        sendIncomingOptions(modem, 0x12345);
        EXPECT_EQ(leaving->calls.take(), Calls{});
        // 0x12345 is 74565 in decimal. An id cut to its low 16 bits would be 0x2345 and show up
        // here as 9029.
        EXPECT_EQ(staying->calls.take(), Calls{"onIncomingOptions [sip:bob@example.com] 74565"});

        root->destroyOptionsService(staying->serviceHandle);
        settle(modem);
        EXPECT_EQ(modem.takeOptionsClientNotices(), (Notices{{kInstance, 0}}));
    });
}

// Gives the tests a probe for whether a presence service still listens to the modem: a client
// whose service does hears "onServiceStatus 1".
void reportUnavailable(ModemControl& modem) {
    modem.deliver(with(makeIndication(kInstance, IndicationType::kServiceAvailable),
                       UCE_IND_SERVICEAVAILABLE{UCE_IND_SERVICEAVAILABLE::Status::kUnavailable, {}}));
    modem.waitUntilIdle();
}

// The steps have to keep this order. The death notices must have arrived before the module is
// settled, or the work they cause could still be pending when the caller compares requests and
// calls.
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
        // The slot keeps the first service, which hears the modem while its client holds it.
        const auto kept =
            fromFactory<rcsuceaidlservice::IPresenceService>(&IImsFactory::createPresenceService, kInstance, keeping);
        const auto notKept =
            fromFactory<rcsuceaidlservice::IPresenceService>(&IImsFactory::createPresenceService, kInstance, later);
        settle(modem);
        keeping->calls.take();

        // The client that dies here is not the one whose service the slot keeps. A removal that
        // went by slot alone would take away the first client's service too, and the status report
        // below would reach nobody.
        killAndSettle(modem, *later);
        reportUnavailable(modem);
        EXPECT_EQ(keeping->calls.take(), Calls{"onServiceStatus 1"});

        // Once the first client dies, the slot keeps the next one.
        killAndSettle(modem, *keeping);
        const auto next = make<clients::SlotPresence>();
        const auto nextKept =
            fromFactory<rcsuceaidlservice::IPresenceService>(&IImsFactory::createPresenceService, kInstance, next);
        settle(modem);
        next->calls.take();
        // If the slot had still kept the dead client's service, the new one would be in the
        // position of `later` above. Hearing the report shows that it took the place.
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
        const auto kept =
            fromFactory<rcsuceaidlservice::IOptionsService>(&IImsFactory::createOptionsService, kInstance, current);
        settle(modem);
        // Drops the notices that came from creating the two services, so that the comparisons
        // below see just what the deaths cause.
        modem.takeOptionsClientNotices();
        current->calls.take();

        // A notice of 0 at this point would tell the modem that the slot has no options client
        // while the current one is still being served, which the incoming request below checks.
        killAndSettle(modem, *replaced);
        EXPECT_EQ(modem.takeOptionsClientNotices(), Notices{});
        sendIncomingOptions(modem, 7);
        modem.waitUntilIdle();
        EXPECT_EQ(current->calls.take(), Calls{"onIncomingOptions [sip:bob@example.com] 7"});

        // With the current client gone the slot has no options service left, so the notice held
        // back at the first death is due now.
        killAndSettle(modem, *current);
        EXPECT_EQ(modem.takeOptionsClientNotices(), (Notices{{kInstance, 0}}));
    });
}

class CmScene {
public:
    // Starting the module belongs to the construction of the scene, so a scene is made inside
    // runInFreshProcess, once per process.
    CmScene() : mModem(startModule(false)) {}

    // Deriving from ConnectionInfo lets the object itself be the output argument of
    // createConnection, so a connection's handle and interface stay together with the client that
    // hears of it.
    struct Connection : imscmaidlservice::ConnectionInfo {
        std::shared_ptr<CmConnectionClient> client = make<CmConnectionClient>();
    };

    // A client's service on the SIM, ready.
    std::shared_ptr<CmServiceClient> open() {
        // The token and the status are not handed on. Callers use the returned client's handle to
        // name the service in the manager's other calls, which is why the module is settled before
        // the client is returned.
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
        // Taking the requests removes them, so the caller owns the one chance to answer this
        // creation. The count of one also fails if an earlier creation request was left untaken.
        auto requests = takeRequests(mModem, ClientCmdId::kCreateConnection);
        EXPECT_EQ(requests.size(), 1U);
        // On an empty list the failure is already recorded; returning a blank message avoids
        // calling front() on an empty vector.
        return {std::move(connection), requests.empty() ? RcsIpcMessage() : requests.front()};
    }

    // The modem handles of the close requests since the last look.
    std::vector<uint64_t> closedHandles() { return ::closedHandles(mModem); }

    // Whether each command is refused, and nothing goes to the modem.
    bool refusesCommands(imscmaidlservice::IImsCMConnection& connection) {
        using imscmaidlservice::StatusCode;
        // The results start as success, so a command that leaves its output untouched counts as
        // not refused.
        StatusCode sent = StatusCode::kSuccess;
        StatusCode closed = StatusCode::kSuccess;
        StatusCode allClosed = StatusCode::kSuccess;
        StatusCode statusSet = StatusCode::kSuccess;
        connection.sendMessage({{}, {{imscmaidlservice::OutgoingMessage::kBytesKey, {'x'}}}}, 1, &sent);
        connection.closeTransaction("call", 2, &closed);
        connection.closeAllTransactions(3, &allClosed);
        connection.setStatus("tag", 1, &statusSet);
        mModem.waitUntilIdle();
        // The last condition takes whatever requests are pending, including ones from before the
        // call. Callers must have taken their own earlier requests first, or the result is false
        // although the commands were refused.
        return sent == StatusCode::kFailure && closed == StatusCode::kFailure && allClosed == StatusCode::kFailure &&
               statusSet == StatusCode::kFailure && mModem.takeRequests().empty();
    }

    // Members are initialised in the order of their declaration. The module has to be started
    // through mModem before mManager looks its service up, so these two must not change places.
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
        // A successful send answer that names handle 0 is what a command sent for the early
        // connection could have led to. A connection still waiting must not be matched by it
        // merely because its own modem handle is unset.
        scene.mModem.deliver(with(makeResponse(kInstance, ClientCmdId::kSendMessage, kModemSuccess, 1), uint64_t{0}));
        EXPECT_EQ(waiting.client->calls.take(), Calls{});

        // Closed before the modem made it: the modem's connection is closed once its handle is known.
        imscmaidlservice::StatusCode status{};
        scene.mManager->closeConnection(owner->handle, early.connectionHandle, &status);
        EXPECT_EQ(status, imscmaidlservice::StatusCode::kSuccess);
        // The close was accepted, but there is no modem handle to name yet, so the request to the
        // modem has to wait for the creation's answer.
        EXPECT_EQ(scene.closedHandles(), std::vector<uint64_t>{});
        scene.mModem.deliver(with(responseTo(earlyCreation), uint64_t{55}));
        EXPECT_EQ(scene.closedHandles(), std::vector<uint64_t>{55});
        // For its client this connection was over before it was made, so the late answer brings no
        // "onConnectionEvent" line.
        EXPECT_EQ(early.client->calls.take(), Calls{});

        // Closed by its service: it no longer sends under its old handle.
        scene.mModem.deliver(with(responseTo(waitingCreation), uint64_t{66}));
        EXPECT_EQ(waiting.client->calls.take(), Calls{"onConnectionEvent 6 tag"});
        scene.mManager->closeConnection(other->handle, waiting.connectionHandle, &status);
        EXPECT_EQ(scene.closedHandles(), std::vector<uint64_t>{66});
        // The test still holds the connection's interface after the close. The commands must fail
        // on that object itself, since handle 66 is no longer this connection's to use.
        EXPECT_TRUE(scene.refusesCommands(*waiting.connection));
    });
}

// A client's transport service of the slot, and one connection of it, whose creation the modem has been asked for.
struct SipScene {
    // Brings one connection to the point where the modem has been asked to create it and has not
    // answered. That takes two rounds, feature tag verification and then creation, and the second
    // request is kept in `creation` for the test to answer when it likes.
    explicit SipScene(ModemControl& modem) {
        rcssipaidlservice::SipTransportStatusCode status{};
        service->createConnection(user, "tag;", 0, &connection, &status);
        // This answers every verification that is pending, not just the one for this connection. A
        // test that wants an earlier verification to stay open has to take it before it builds
        // another scene.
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
        Status statusSet = Status::kSuccess;
        connection.connection->sendMessage({{{4001, "a"}}, {'x'}}, 1, &sent);
        connection.connection->closeTransaction("call", 2, &closed);
        connection.connection->closeAllTransactions(3, &allClosed);
        connection.connection->setStatus("tag;", rcssipaidlservice::RcsSessionStatus{1}, 4, &statusSet);
        modem.waitUntilIdle();
        return sent == Status::kFailure && closed == Status::kFailure && allClosed == Status::kFailure &&
               statusSet == Status::kFailure && modem.takeRequests().empty();
    }

    void close() const {
        // Closing goes through the service and leaves `connection` as it was, so tests can go on
        // calling the closed connection's interface to see that it refuses.
        rcssipaidlservice::SipTransportStatusCode status{};
        service->closeConnection(connection.handle, rcssipaidlservice::ReasonCode{}, 0, &status);
        EXPECT_EQ(status, rcssipaidlservice::SipTransportStatusCode::kSuccess);
    }

    // The order of the members matters: the service's initialiser passes `owner` to the factory,
    // and the constructor's body then uses the service, the user and the connection.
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
        // Inside its own initialiser the plain name would mean this variable, whose type is not
        // known yet, so the function has to be named with ::.
        const auto closedHandles = [&] { return ::closedHandles(modem); };
        EXPECT_TRUE(early.refusesCommands(modem));

        // Closed before the modem made it: the modem's connection is closed once its handle is known.
        early.close();
        EXPECT_EQ(closedHandles(), std::vector<uint64_t>{});
        modem.deliver(with(responseTo(early.creation), uint64_t{55}));
        EXPECT_EQ(closedHandles(), std::vector<uint64_t>{55});
        // Unlike a connection manager client, which hears nothing in this case, the SIP client is
        // told of the end. The missing "created 0" shows that the late answer was not reported as
        // a new connection.
        EXPECT_EQ(early.user->calls.take(), Calls{"destroyed 0 0"});

        // Closed by its service: it no longer sends under its old handle.
        modem.deliver(with(responseTo(waiting.creation), uint64_t{66}));
        EXPECT_EQ(waiting.user->calls.take(), Calls{"created 0"});
        waiting.close();
        EXPECT_EQ(closedHandles(), std::vector<uint64_t>{66});
        EXPECT_TRUE(waiting.refusesCommands(modem));
    });
}

TEST(SharedSlot, ASipConnectionWithoutItsModemHandleKeepsItsDialogsUntilItsClosesCanGo) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(true);
        const auto subscriber = make<SessionClient>();
        // The subscriber goes in before any dialog begins, because the test follows the dialogs
        // through what the subscriber hears of them.
        connectionaidlservice::StatusCode subscribed{};
        fromFactory<connectionaidlservice::IConnectionService>(&IImsFactory::createConnectionService, kInstance)
            ->subscribeForSessionUpdate(subscriber, &subscribed);
        const SipScene waiting(modem);
        rcssipaidlservice::ISipConnection& connection = *waiting.connection.connection;
        using Status = rcssipaidlservice::SipTransportStatusCode;
        Status status{};
        // Beginning a dialog needs no modem handle, so both updates take effect while the
        // connection still waits. The ports 10 and 20 tell the two apart in what the subscriber
        // hears.
        connection.updateSessionContent("a", {{1, sdpWithPort(10)}}, &status);
        connection.updateSessionContent("b", {{1, sdpWithPort(20)}}, &status);
        settle(modem);
        EXPECT_EQ(subscriber->calls.take(), (Calls{"active a [1: 1@192.0.2.1:10]", "active b [1: 1@192.0.2.1:20]"}));

        // The modem hears nothing, so the closes fail, and the dialogs stay.
        connection.closeTransaction("b", 0, &status);
        EXPECT_EQ(status, Status::kFailure);
        connection.closeAllTransactions(0, &status);
        EXPECT_EQ(status, Status::kFailure);
        settle(modem);
        EXPECT_EQ(subscriber->calls.take(), Calls{});
        EXPECT_TRUE(modem.takeRequests().empty());

        modem.deliver(with(responseTo(waiting.creation), uint64_t{5}));
        // The same call that failed above succeeds once the connection has modem handle 5. It ends
        // b alone, which leaves a for closeAllTransactions to end.
        connection.closeTransaction("b", 0, &status);
        EXPECT_EQ(status, Status::kSuccess);
        settle(modem);
        EXPECT_EQ(subscriber->calls.take(), Calls{"closed b"});
        connection.closeAllTransactions(0, &status);
        EXPECT_EQ(status, Status::kSuccess);
        settle(modem);
        EXPECT_EQ(subscriber->calls.take(), Calls{"closed a"});
    });
}

TEST(SharedSlot, OnlyAModemHandleThatTheModemGaveAddressesASipConnection) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(true);
        const SipScene waiting(modem);
        const SipScene refused(modem);
        constexpr uint16_t kModemFailure = 1;
        // The modem's refusal carries handle 0. The client hears one call about it, and taking
        // that call here keeps it out of the probe below.
        modem.deliver(with(responseTo(refused.creation, kModemFailure), uint64_t{0}));
        EXPECT_EQ(refused.user->calls.take().size(), 1U);
        // Sends an indication and a send answer to one addressee and tells whether both clients
        // stayed silent. The calls are taken in the process, so one probe does not leak into the
        // next.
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
        // The probe has to be able to fail. With a handle that the modem gave, the same two
        // messages do reach the waiting client, so the two results above are not true merely
        // because the probe reaches no one.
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
        // The first connection is closed for its client, but its creation is still unanswered.
        // Giving its handle to the second would make the two answers impossible to tell apart by
        // handle.
        auto [second, secondCreation] = scene.request(*owner);
        EXPECT_NE(second.connectionHandle, first.connectionHandle);
        scene.mManager->closeConnection(owner->handle, first.connectionHandle, &status);
        // The handle is reserved but no longer names a connection the client can close, so a
        // second close fails instead of succeeding twice.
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
        // Both earlier connections are closed and answered by now. The new one is expected to get
        // the first one's handle, which shows that the reservation ended with the late answer.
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
        // The second connection is made by hand instead of through a SipScene, because it has to
        // belong to the same service and its verification has to stay unanswered for now.
        first.service->createConnection(user, "tag;", 0, &second, &status);
        EXPECT_NE(second.handle, first.connection.handle);
        const auto verifications = takeRequests(modem, ClientCmdId::kVerifyFeatureTags);
        ASSERT_EQ(verifications.size(), 1U);

        // The late answer is the first connection's alone: the modem's connection closes, the second hears nothing.
        modem.deliver(with(responseTo(first.creation), uint64_t{55}));
        EXPECT_EQ(takeRequests(modem, ClientCmdId::kCloseConnection).size(), 1U);
        EXPECT_EQ(user->calls.take(), Calls{});
        // The one line comes from the client's own close. The late answer adds nothing to it,
        // neither a "created" nor a second "destroyed".
        EXPECT_EQ(first.user->calls.take(), Calls{"destroyed 0 0"});

        modem.deliver(with(responseTo(verifications.front()), std::string()));
        const auto creations = takeRequests(modem, ClientCmdId::kCreateConnection);
        ASSERT_EQ(creations.size(), 1U);
        modem.deliver(with(responseTo(creations.front()), uint64_t{66}));
        EXPECT_EQ(user->calls.take(), Calls{"created 0"});
    });
}

// The sessions of a slot, as its one subscriber hears of them.
// A SIP scene whose connection the modem has made, as `modemHandle`.
std::unique_ptr<SipScene> openedSipScene(ModemControl& modem, uint64_t modemHandle) {
    // The scene comes back with its user's calls already taken, so a test's first comparison
    // starts from an empty list. Building it also takes the pending verification and creation
    // requests, as the SipScene constructor does.
    auto scene = std::make_unique<SipScene>(modem);
    modem.deliver(with(responseTo(scene->creation), modemHandle));
    EXPECT_EQ(scene->user->calls.take(), Calls{"created 0"});
    return scene;
}

TEST(SharedSlot, AnAnswerToAnEarlierRequestForAHandleIsNotTakenForTheAnswerOfItsNextConnection) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(true);
        const auto first = openedSipScene(modem, 55);
        // The request is copied so that a second answer can be made from it later, when its handle
        // belongs to another connection.
        const RcsIpcMessage earlierCreation = first->creation;
        first->close();
        EXPECT_EQ(closedHandles(modem), std::vector<uint64_t>{55});
        const auto user = make<SipConnectionClient>();
        rcssipaidlservice::SipConnectionInfo next;
        rcssipaidlservice::SipTransportStatusCode status{};
        first->service->createConnection(user, "tag;", 0, &next, &status);
        // The first connection was answered and closed, so its handle is free and is given out
        // again. From here two creation requests exist for the same local handle, and the handle
        // alone cannot tell which of them an answer is for.
        EXPECT_EQ(next.handle, first->connection.handle);
        for (const RcsIpcMessage& verification : takeRequests(modem, ClientCmdId::kVerifyFeatureTags)) {
            modem.deliver(with(responseTo(verification), std::string()));
        }
        const auto creations = takeRequests(modem, ClientCmdId::kCreateConnection);
        ASSERT_EQ(creations.size(), 1U);

        // The modem repeats its answer to the first connection's creation while the next one waits for its own.
        modem.deliver(with(responseTo(earlierCreation), uint64_t{55}));
        EXPECT_EQ(user->calls.take(), Calls{});
        // The service goes with its client before the answer comes, the repeated one being the last that the modem
        // sent: its manager awaits the next connection's answer, and closes the modem's connection that it makes.
        first->service.reset();
        killAndSettle(modem, *first->owner);
        // The next connection still has no modem handle, so there is nothing to close. Had the
        // repeated answer been taken for its own, it would count as connection 55 here.
        EXPECT_EQ(closedHandles(modem), std::vector<uint64_t>{});
        modem.deliver(with(responseTo(creations.front()), uint64_t{66}));
        EXPECT_EQ(closedHandles(modem), std::vector<uint64_t>{66});
        EXPECT_EQ(user->calls.take(), Calls{});
    });
}

TEST(SharedSlot, TheLateAnswersOfAGoneTransportServiceCloseItsConnectionsAndReachNoOtherClient) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(true);
        // The two ways in which a service can end: another service takes its place in the slot and
        // the test drops its reference, or its client dies while the slot still keeps it.
        enum class Going { kReplacedAndLetGo, kClientDied };
        uint64_t modemHandle = 50;
        for (const Going going : {Going::kReplacedAndLetGo, Going::kClientDied}) {
            // The slot keeps its latest service, until that one's client dies.
            auto bystander = going == Going::kClientDied ? openedSipScene(modem, ++modemHandle) : nullptr;
            auto gone = std::make_unique<SipScene>(modem);
            rcssipaidlservice::SipConnectionInfo verifying;
            rcssipaidlservice::SipTransportStatusCode status{};
            gone->service->createConnection(make<SipConnectionClient>(), "tag;", 0, &verifying, &status);
            // Taken at once, since building another SipScene would answer it. The service thus
            // goes with one connection in each stage, one awaiting verification and one awaiting
            // creation.
            const auto verifications = takeRequests(modem, ClientCmdId::kVerifyFeatureTags);
            ASSERT_EQ(verifications.size(), 1U);
            // The request, the handles and the user are copied out because `gone` is destroyed
            // before the late answers are delivered and compared.
            const RcsIpcMessage lateCreation = gone->creation;
            const std::set<int64_t> goneHandles{gone->connection.handle, verifying.handle};
            const auto goneUser = gone->user;

            // The service goes while the modem has yet to answer; the slot's other clients go on.
            if (going == Going::kReplacedAndLetGo) {
                bystander = openedSipScene(modem, ++modemHandle);
            }
            gone->service.reset();
            if (going == Going::kClientDied) {
                killAndSettle(modem, *gone->owner);
            }
            gone.reset();
            settle(modem);               // which runs the last event that held the service
            const SipScene next(modem);  // often where the gone one was
            // Both handles still have an answer outstanding. Reusing one for the new service would
            // let that late answer reach a connection it was not meant for.
            EXPECT_FALSE(goneHandles.contains(next.connection.handle));

            modem.deliver(with(responseTo(verifications.front()), std::string()));
            EXPECT_EQ(takeRequests(modem, ClientCmdId::kCreateConnection).size(), 0U) << "no creation for it";
            // The counter gives every modem connection its own number over both rounds: 51, 52 and
            // 53 for bystander, late and next in the first, then 54, 55 and 56.
            const uint64_t late = ++modemHandle;
            modem.deliver(with(responseTo(lateCreation), late));
            EXPECT_EQ(closedHandles(modem), std::vector<uint64_t>{late});
            // The connection has just been closed, but a message for it can still come. It must
            // find neither the gone user nor one of the clients that live on.
            sendIncomingMessage(modem, late);
            EXPECT_EQ(next.user->calls.take(), Calls{});
            EXPECT_EQ(bystander->user->calls.take(), Calls{});
            EXPECT_EQ(goneUser->calls.take(), Calls{});

            modem.deliver(with(responseTo(next.creation), ++modemHandle));
            EXPECT_EQ(next.user->calls.take(), Calls{"created 0"});
        }
    });
}

TEST(SharedConnectionManager, AConnectionWhoseServiceGoesBeforeTheAnswerIsClosedOnItAndReachesNoOtherClient) {
    runInFreshProcess([] {
        CmScene scene;
        const auto closing = scene.open();
        const auto dying = scene.open();
        const auto staying = scene.open();
        auto [closed, closedCreation] = scene.request(*closing);
        auto [orphan, orphanCreation] = scene.request(*dying);
        auto [kept, keptCreation] = scene.request(*staying);
        imscmaidlservice::StatusCode status{};
        // One service ends by request and the other by its client's death, both with a creation
        // still unanswered, so one test covers both ways.
        scene.mManager->closeService(closing->handle, &status);
        killAndSettle(scene.mModem, *dying);

        // The answers come in the opposite order to the requests, so matching them by arrival
        // would mix the connections up. The close requests follow the answers, hence 56 before 55.
        scene.mModem.deliver(with(responseTo(orphanCreation), uint64_t{56}));
        scene.mModem.deliver(with(responseTo(closedCreation), uint64_t{55}));
        EXPECT_EQ(scene.closedHandles(), (std::vector<uint64_t>{56, 55}));
        scene.mModem.deliver(with(responseTo(keptCreation), uint64_t{57}));
        // Sends a message to all three, the two closed ones included, so that a route left behind
        // by an ended service would show in its client's calls.
        for (const uint64_t modemHandle : {55, 56, 57}) {
            sendIncomingMessage(scene.mModem, modemHandle);
        }
        EXPECT_EQ(closed.client->calls.take(), Calls{});
        EXPECT_EQ(orphan.client->calls.take(), Calls{});
        EXPECT_EQ(kept.client->calls.take(), (Calls{"onConnectionEvent 6 tag", "handleIncomingMessage 5002= 5001=x"}));
    });
}

TEST(SharedConnectionManager, ATriggersAnswerReachesTheServiceThatSentItAlone) {
    runInFreshProcess([] {
        CmScene scene;
        const std::vector<std::shared_ptr<CmServiceClient>> owners{scene.open(), scene.open(), scene.open()};
        imscmaidlservice::StatusCode status{};
        for (const auto& owner : owners) {
            owner->calls.take();
            // All three services pass the same number 7, so that number cannot tell the module
            // whose answer has come.
            scene.mManager->triggerRegistration(owner->handle, 7, &status);
        }
        auto triggers = takeRequests(scene.mModem, ClientCmdId::kTriggerRegistration);
        ASSERT_EQ(triggers.size(), owners.size());
        // Out of order, each with its own status: 0, 1 and 17, which clients know as 5.
        const uint16_t statuses[] = {0, 1, 17};
        // Counts down from 2 to 0. The comparison comes before the decrement because size_t cannot
        // go below zero. With matching by arrival, the first service would be handed the third
        // one's status 17.
        for (size_t i = owners.size(); i-- > 0;) {
            scene.mModem.deliver(responseTo(triggers[i], statuses[i]));
        }
        const char* const heard[] = {"onCommandStatus 0 for 7", "onCommandStatus 1 for 7", "onCommandStatus 5 for 7"};
        for (size_t i = 0; i < owners.size(); ++i) {
            EXPECT_EQ(owners[i]->calls.take(), Calls{heard[i]}) << i;
        }
    });
}

TEST(SharedSlot, ATriggersAnswerReachesTheTransportClientThatSentItAlone) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(true);
        std::vector<std::unique_ptr<SipScene>> scenes;
        for (const uint64_t modemHandle : {61, 62, 63}) {
            scenes.push_back(openedSipScene(modem, modemHandle));
        }
        settle(modem);
        rcssipaidlservice::SipTransportStatusCode status{};
        for (const auto& scene : scenes) {
            // Drops what the owners heard while their services and connections were set up, so
            // that the comparison below sees the trigger's answer alone.
            scene->owner->calls.take();
            scene->service->triggerRegistration(7, &status);
        }
        auto triggers = takeRequests(modem, ClientCmdId::kTriggerRegistration);
        ASSERT_EQ(triggers.size(), scenes.size());
        // The transport clients' numbers differ from the connection manager's: the modem's 5
        // arrives as "command 3", while 0 and 1 arrive unchanged.
        const uint16_t statuses[] = {0, 1, 5};
        for (size_t i = scenes.size(); i-- > 0;) {
            modem.deliver(responseTo(triggers[i], statuses[i]));
        }
        // Only the connections of the service whose registration starts hear that it does.
        const struct {
            Calls owner;
            Calls user;
        } heard[] = {{{"command 0 7"}, {"event 7"}}, {{"command 1 7"}, {}}, {{"command 3 7"}, {}}};
        for (size_t i = 0; i < scenes.size(); ++i) {
            EXPECT_EQ(scenes[i]->owner->calls.take(), heard[i].owner) << i;
            EXPECT_EQ(scenes[i]->user->calls.take(), heard[i].user) << i;
        }
    });
}

TEST(SharedSlot, EachSipConnectionEndsItsOwnDialogsAndNoOtherClients) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(true);
        const auto subscriber = subscribeToSessions(modem);
        std::vector<std::unique_ptr<SipScene>> scenes;
        using Status = rcssipaidlservice::SipTransportStatusCode;
        Status status{};
        // Gives the connections modem handles 60 to 62, dialogs call0 to call2 and ports 10 to 12,
        // so the subscriber's lines show whose dialog has ended.
        for (const int number : {0, 1, 2}) {
            scenes.push_back(openedSipScene(modem, 60 + number));
            scenes.back()->connection.connection->updateSessionContent("call" + std::to_string(number),
                                                                       {{1, sdpWithPort(10 + number)}}, &status);
        }
        settle(modem);
        EXPECT_EQ(subscriber->calls.take().size(), 3U);

        // The first client closes its connection's transactions, the second's service closes it, and the third's
        // service goes with its client.
        scenes[0]->connection.connection->closeAllTransactions(0, &status);
        settle(modem);
        EXPECT_EQ(subscriber->calls.take(), Calls{"closed call0"});
        scenes[1]->close();
        settle(modem);
        EXPECT_EQ(subscriber->calls.take(), Calls{"closed call1"});
        // The test still holds the interface of the connection it closed. A dialog begun through
        // it would have no connection left to end it, so the update must fail.
        scenes[1]->connection.connection->updateSessionContent("late", {{1, sdpWithPort(30)}}, &status);
        EXPECT_EQ(status, Status::kFailure) << "a connection that has gone begins no dialog";
        // The test keeps the connection object itself, so the dialog ends because the service and
        // its client are gone, not because the connection was released.
        scenes[2]->service.reset();
        killAndSettle(modem, *scenes[2]->owner);
        EXPECT_EQ(subscriber->calls.take(), Calls{"closed call2"});
    });
}

TEST(SharedSlot, ADialogClosedWhileItsSdpIsReadStaysClosed) {
    // A lookup is held once per process.
    for (const bool closingAll : {false, true}) {
        runInFreshProcess([closingAll] {
            ModemControl& modem = startModule(true);
            const auto subscriber = subscribeToSessions(modem);
            const auto bystander = openedSipScene(modem, 61);
            const auto scene = openedSipScene(modem, 62);
            rcssipaidlservice::ISipConnection& connection = *scene->connection.connection;
            rcssipaidlservice::SipTransportStatusCode status{};
            bystander->connection.connection->updateSessionContent("other", {{1, sdpWithPort(5)}}, &status);
            // The dialog exists before the slow update starts, so closing it has something to end
            // and gives exactly one "closed call" line.
            connection.updateSessionContent("call", {{1, sdpWithPort(5)}}, &status);
            settle(modem);
            EXPECT_EQ(subscriber->calls.take().size(), 2U);

            // Joined however the test ends, so that a failed wait ends the test and not the whole binary.
            std::jthread caller([&] {
                rcssipaidlservice::SipTransportStatusCode updated{};
                const std::string slow =
                    std::string("v=0\r\nc=IN IP4 ") + fakeresolver::kHeldHost + "\r\nm=audio 5000 TCP *\r\n";
                // The first description names a host whose lookup is held, which stops the update
                // in the middle of its reading. The second has a port of its own, so the update
                // has fresh content to publish once the lookup returns.
                connection.updateSessionContent("call", {{1, slow}, {2, sdpWithPort(10)}}, &updated);
            });
            // Without this wait the close could run before the update has begun its lookup, and
            // the test would not cover a close in the middle of it.
            ASSERT_TRUE(fakeresolver::waitForHeldLookup());
            if (closingAll) {
                connection.closeAllTransactions(0, &status);
            } else {
                connection.closeTransaction("call", 0, &status);
            }
            settle(modem);
            EXPECT_EQ(subscriber->calls.take(), Calls{"closed call"});
            fakeresolver::releaseHeldLookups();
            // The update has to have returned before the subscriber is checked, or a dialog that
            // it brought back could appear after the comparison.
            caller.join();
            settle(modem);
            EXPECT_EQ(subscriber->calls.take(), Calls{});

            // Nothing of it is left to close; the other client's dialog is still there.
            connection.closeAllTransactions(0, &status);
            bystander->connection.connection->closeAllTransactions(0, &status);
            settle(modem);
            EXPECT_EQ(subscriber->calls.take(), Calls{"closed other"});
        });
    }
}

TEST(SharedSlot, OnlyAConnectionWhoseAnswerIsToComeIsSaidToCloseOnIt) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(true);
        const SipScene waiting(modem);
        const SipScene refused(modem);
        modem.deliver(with(responseTo(refused.creation, 1), uint64_t{0}));
        rcssipaidlservice::SipConnectionInfo refusedHere;  // never sent: its feature tags are empty
        rcssipaidlservice::SipTransportStatusCode status{};
        // A connection refused by the module itself still gets a handle, which the third case
        // below closes.
        waiting.service->createConnection(make<SipConnectionClient>(), "", 0, &refusedHere, &status);
        settle(modem);

        // All three connections lack a modem handle, yet the first alone has an answer to come:
        // the modem refused the second, and the third was not sent to it. The last field is how
        // often the log line is expected.
        const struct {
            const SipScene& scene;
            int64_t handle;
            size_t lines;
        } cases[] = {{waiting, waiting.connection.handle, 1},
                     {refused, refused.connection.handle, 0},
                     {waiting, refusedHere.handle, 0}};
        for (const auto& [scene, handle, lines] : cases) {
            // A new capture for each case keeps the first one's line out of the counts that
            // follow.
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
        // The second slot needs a SIM of its own, as the options service further down is made
        // there while the lookup for the first slot is held.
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
            // The connection needs its modem handle before the lookup starts, because
            // closeTransaction fails on one that has none.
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
        // The other slot's client has to hear its first call while the lookup is still held.
        // Releasing it any earlier would let the test pass even if the lookup had blocked
        // everything.
        EXPECT_TRUE(other->calls.waitForCount(1));
        fakeresolver::releaseHeldLookups();
        // The thread's function captures `info` by reference, so it has to finish before this
        // scope ends. A std::thread that is still joinable when destroyed would also end the
        // process.
        caller.join();
    });
}

}  // namespace
