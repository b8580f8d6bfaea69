// What ends the connections of several clients, through the started module's binder interfaces: a modem that restarts
// takes its handles with it, and a close ends what existed when it was made, and nothing that came after.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "aidl/connectionaidlservice.h"
#include "aidl/imscmaidlservice/Service.h"
#include "aidl/rcssipaidlservice/Transport.h"
#include "modem/Connections.h"
#include "module/CmScene.h"
#include "module/SharedScene.h"
#include "module/StartedModule.h"
#include "support/CmClients.h"
#include "support/FreshProcess.h"
#include "support/SessionClient.h"
#include "support/SipClients.h"

namespace {

using namespace scene;
using Status = rcssipaidlservice::SipTransportStatusCode;

// A client's transport service of the slot, with connections that the modem has made.
struct TransportClient {
    struct Connection {
        std::shared_ptr<SipConnectionClient> user = make<SipConnectionClient>();
        rcssipaidlservice::SipConnectionInfo info;
    };

    // `count` connections, which the modem makes as the handles from `firstModemHandle` on.
    TransportClient(ModemControl& modem, uint64_t firstModemHandle, size_t count) : connections(count) {
        settle(modem);
        owner->calls.take();
        for (size_t i = 0; i < count; ++i) {
            Status status{};
            service->createConnection(connections[i].user, "tag;", 0, &connections[i].info, &status);
            for (const RcsIpcMessage& verification : takeRequests(modem, ClientCmdId::kVerifyFeatureTags)) {
                modem.deliver(with(responseTo(verification), std::string()));
            }
            for (const RcsIpcMessage& creation : takeRequests(modem, ClientCmdId::kCreateConnection)) {
                modem.deliver(with(responseTo(creation), firstModemHandle + i));
            }
            EXPECT_EQ(connections[i].user->calls.take(), Calls{"created 0"});
        }
    }

    rcssipaidlservice::ISipConnection& connection(size_t i) { return *connections[i].info.connection; }

    // Everything that its connections heard since the last look.
    Calls heard() {
        Calls calls;
        for (const Connection& connection : connections) {
            for (std::string& call : connection.user->calls.take()) {
                calls.push_back(std::move(call));
            }
        }
        return calls;
    }

    const std::shared_ptr<SipTransportClient> owner = make<SipTransportClient>();
    const std::shared_ptr<rcssipaidlservice::ISipTransportService> service =
        fromFactory<rcssipaidlservice::ISipTransportService>(&IImsFactory::createRcsSipTransportService, kInstance,
                                                             owner);
    std::vector<Connection> connections;
};

void reportLinkDown(ModemControl& modem) {
    RcsIpcIndication indication = makeIndication(kInstance, IndicationType::kLinkLocalStatus);
    indication.setBufferData({0});
    modem.deliver(indication);
}

TEST(ConnectionEnds, AModemRestartLeavesTheOldSipConnectionsNothingOfTheNewClientsModemConnections) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(true);
        const auto subscriber = subscribeToSessions(modem);
        constexpr size_t kPerClient = 3;
        std::vector<std::unique_ptr<TransportClient>> old;
        for (uint64_t client = 0; client < 4; ++client) {
            old.push_back(std::make_unique<TransportClient>(modem, 1 + client * kPerClient, kPerClient));
        }
        Status status{};
        old[0]->connection(0).updateSessionContent("old", {{1, sdpWithPort(10)}}, &status);
        settle(modem);
        EXPECT_EQ(subscriber->calls.take(), Calls{"active old [1: 1@192.0.2.1:10]"});

        // The old connections stay, for their clients to close, and their dialogs end with the link.
        reportLinkDown(modem);
        settle(modem);
        for (const auto& client : old) {
            EXPECT_EQ(client->heard(), Calls(kPerClient, "destroyed 0 0"));
        }
        EXPECT_EQ(subscriber->calls.take(), Calls{"closed old"});

        // The modem comes back and gives the same numbers to a new client's connections.
        TransportClient fresh(modem, 1, old.size() * kPerClient);
        fresh.connection(0).updateSessionContent("fresh", {{1, sdpWithPort(20)}}, &status);
        settle(modem);
        EXPECT_EQ(subscriber->calls.take(), Calls{"active fresh [1: 1@192.0.2.1:20]"});
        modem.takeRequests();

        // What the modem sends by those numbers reaches the new client alone.
        for (uint64_t modemHandle = 1; modemHandle <= fresh.connections.size(); ++modemHandle) {
            sendIncomingMessage(modem, modemHandle);
            modem.deliver(with(makeResponse(kInstance, ClientCmdId::kSendMessage, kModemSuccess, 7), modemHandle));
        }
        EXPECT_EQ(fresh.heard().size(), 2 * fresh.connections.size());

        // The old connections' commands fail and send nothing, their closes too, and nothing of the new client ends.
        for (const auto& client : old) {
            for (size_t i = 0; i < kPerClient; ++i) {
                rcssipaidlservice::ISipConnection& stale = client->connection(i);
                Status sent = Status::kSuccess;
                Status closed = Status::kSuccess;
                Status allClosed = Status::kSuccess;
                Status statusSet = Status::kSuccess;
                stale.sendMessage({{{4001, "a"}}, {'x'}}, 1, &sent);
                stale.closeTransaction("fresh", 2, &closed);
                stale.closeAllTransactions(3, &allClosed);
                stale.setStatus("tag;", rcssipaidlservice::RcsSessionStatus{1}, 4, &statusSet);
                EXPECT_EQ((std::vector<Status>{sent, closed, allClosed, statusSet}),
                          std::vector<Status>(4, Status::kFailure));
                client->service->closeConnection(client->connections[i].info.handle, rcssipaidlservice::ReasonCode{}, 0,
                                                 &status);
                EXPECT_EQ(status, Status::kSuccess);
            }
        }
        settle(modem);
        EXPECT_EQ(modem.takeRequests().size(), 0U);
        EXPECT_EQ(fresh.heard(), Calls{});
        EXPECT_EQ(subscriber->calls.take(), Calls{});
        for (const auto& client : old) {
            EXPECT_EQ(client->heard(), Calls(kPerClient, "destroyed 0 0"));
        }
    });
}

TEST(ConnectionEnds, ClosesOfDialogsEndOnlyThoseThatExistedWhenTheyWereCalled) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(true);
        const auto subscriber = subscribeToSessions(modem);
        TransportClient client(modem, 1, 1);
        rcssipaidlservice::ISipConnection& connection = client.connection(0);
        Status status{};
        connection.updateSessionContent("all", {{1, sdpWithPort(10)}}, &status);
        connection.updateSessionContent("one", {{1, sdpWithPort(20)}}, &status);
        settle(modem);
        EXPECT_EQ(subscriber->calls.take().size(), 2U);

        // Each close returns before the main loop, which tells the subscriber, can take it up; the dialogs that
        // begin at once, one of them under a closed Call-ID, live on.
        {
            const MainLoopHold hold(modem);
            connection.closeTransaction("one", 0, &status);
            EXPECT_EQ(status, Status::kSuccess);
            connection.updateSessionContent("one", {{1, sdpWithPort(30)}}, &status);
            connection.closeAllTransactions(0, &status);
            EXPECT_EQ(status, Status::kSuccess);
            connection.updateSessionContent("new", {{1, sdpWithPort(40)}}, &status);
            EXPECT_EQ(status, Status::kSuccess);
        }
        settle(modem);
        EXPECT_EQ(subscriber->calls.take(), (Calls{"closed one", "active one [1: 1@192.0.2.1:30]", "closed all",
                                                   "closed one", "active new [1: 1@192.0.2.1:40]"}));

        connection.closeAllTransactions(0, &status);
        settle(modem);
        EXPECT_EQ(subscriber->calls.take(), Calls{"closed new"});
    });
}

// A creation that the loss of the link finds waiting is over: an answer that still comes has what it made closed.
TEST(ConnectionEnds, ASipConnectionsCreationAwaitedAtTheLinksLossIsClosedOnItsAnswer) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(true);
        TransportClient client(modem, 1, 0);
        TransportClient::Connection waiting;
        Status status{};
        client.service->createConnection(waiting.user, "tag;", 0, &waiting.info, &status);
        for (const RcsIpcMessage& verification : takeRequests(modem, ClientCmdId::kVerifyFeatureTags)) {
            modem.deliver(with(responseTo(verification), std::string()));
        }
        const std::vector<RcsIpcMessage> creations = takeRequests(modem, ClientCmdId::kCreateConnection);
        ASSERT_EQ(creations.size(), 1U);
        reportLinkDown(modem);
        EXPECT_EQ(waiting.user->calls.take(), Calls{"destroyed 0 0"});

        modem.deliver(with(responseTo(creations.front()), uint64_t{9}));
        const std::vector<RcsIpcMessage> closes = takeRequests(modem, ClientCmdId::kCloseConnection);
        ASSERT_EQ(closes.size(), 1U);
        EXPECT_EQ(closes.front().record<CloseConnectionCommand>()->modemHandle, 9U);
        EXPECT_EQ(waiting.user->calls.take(), Calls{});
        sendIncomingMessage(modem, 9);
        EXPECT_EQ(waiting.user->calls.take(), Calls{});
    });
}

// A close made inside a callback waits for nothing, and once it returns the connection's listeners hear nothing more,
// although a walk under way on another thread had already found the connection.
TEST(ConnectionEnds, NoCallReachesASipConnectionOnceItsCloseHasReturned) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(true);
        TransportClient client(modem, 1, 2);
        // The loss of the link tells the first connection, then the second; the first's client closes the second.
        client.connections[0].user->onCall = [&](const std::string& call) {
            if (call == "destroyed 0 0") {
                Status status{};
                client.service->closeConnection(client.connections[1].info.handle, rcssipaidlservice::ReasonCode{3}, 0,
                                                &status);
            }
        };
        reportLinkDown(modem);
        EXPECT_EQ(client.connections[0].user->calls.take(), Calls{"destroyed 0 0"});
        EXPECT_EQ(client.connections[1].user->calls.take(), Calls{"destroyed 0 3"});
    });
}

// The first connection's client closes the second inside its onDestroyed, while the second's listener is still
// hearing a message on the delivery thread: the close waits for nothing, and the second's onDestroyed comes once the
// message's call has returned.
TEST(ConnectionEnds, ASipConnectionsLastCallComesAfterTheCallUnderWay) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(true);
        TransportClient client(modem, 1, 2);
        std::promise<void> hearing;
        std::promise<void> heard;
        auto& second = *client.connections[1].user;
        second.onCall = [&, done = heard.get_future().share()](const std::string& call) {
            if (call.starts_with("message")) {
                hearing.set_value();
                done.wait();
            }
        };
        client.connections[0].user->onCall = [&](const std::string& call) {
            if (call.starts_with("destroyed")) {
                Status status{};
                client.service->closeConnection(client.connections[1].info.handle, rcssipaidlservice::ReasonCode{3}, 0,
                                                &status);
                EXPECT_EQ(status, Status::kSuccess);
            }
        };
        modem.send(
            with(makeIndication(kInstance, IndicationType::kIncomingMessage, 2), CM_INCOMING_MESSAGE{{'x'}, "", 0}));
        hearing.get_future().wait();
        Status status{};
        client.service->closeConnection(client.connections[0].info.handle, rcssipaidlservice::ReasonCode{2}, 0,
                                        &status);
        EXPECT_EQ(client.connections[0].user->calls.take(), Calls{"destroyed 0 2"});
        EXPECT_EQ(second.calls.take(), Calls{});
        heard.set_value();
        modem.waitUntilIdle();
        EXPECT_EQ(second.calls.take(), (Calls{"message x", "destroyed 0 3"}));
    });
}

// A subscriber is replaced while the main loop is telling it of a dialog: the replacement returns once that call has,
// and the replaced subscriber hears nothing after it.
TEST(ConnectionEnds, AReplacedSessionSubscriberHearsNothingOnceItsReplacementHasReturned) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(true);
        const auto replaced = subscribeToSessions(modem);
        TransportClient client(modem, 1, 1);
        std::promise<void> hearing;
        std::promise<void> heard;
        std::atomic<bool> callReturned = false;
        replaced->onCall = [&, done = heard.get_future().share()](const std::string& call) {
            if (call.starts_with("active")) {
                hearing.set_value();
                done.wait();
                callReturned = true;
            }
        };
        Status status{};
        client.connection(0).updateSessionContent("c", {{1, sdpWithPort(10)}}, &status);
        hearing.get_future().wait();

        const auto next = make<SessionClient>();
        std::promise<void> replacing;
        std::thread replacer([&] {
            connectionaidlservice::StatusCode subscribed{};
            fromFactory<connectionaidlservice::IConnectionService>(&IImsFactory::createConnectionService, kInstance)
                ->subscribeForSessionUpdate(next, &subscribed);
            EXPECT_TRUE(callReturned) << "the replacement returned while the replaced subscriber's call was under way";
            replacing.set_value();
        });
        // Time for a replacement that does not wait for the call to return; one that waits returns after it.
        replacing.get_future().wait_for(std::chrono::milliseconds(200));
        heard.set_value();
        replacer.join();

        client.connection(0).closeTransaction("c", 0, &status);
        settle(modem);
        EXPECT_EQ(replaced->calls.take(), Calls{"active c [1: 1@192.0.2.1:10]"});
        EXPECT_EQ(next->calls.take(), Calls{"closed c"});
    });
}

// One end of a dialog fills its allowance with media that its later bodies no longer list: the subscriber still hears
// what each end's latest body lists.
TEST(ConnectionEnds, OneEndOfADialogCannotCrowdOutTheOthersCurrentMedia) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(true);
        const auto subscriber = subscribeToSessions(modem);
        TransportClient client(modem, 1, 1);
        Status status{};
        constexpr size_t kBodyBytes = 64 * 1024;
        for (int offer = 0; offer < 4; ++offer) {
            std::string sdp = "v=0\r\nc=IN IP4 192.0.2.1\r\n";
            for (int media = 0; media < 2600; ++media) {
                sdp += "m=o" + std::to_string(offer) + "m" + std::to_string(media) + " 5004 RTP/AVP 0\r\n";
            }
            sdp.resize(std::max(sdp.size(), kBodyBytes), '\n');
            client.connection(0).updateSessionContent("c", {{1, sdp}}, &status);
        }
        const std::string audio = "v=0\r\nc=IN IP4 192.0.2.9\r\nm=audio 7000 TCP *\r\n";
        client.connection(0).updateSessionContent("c", {{1, audio}}, &status);
        settle(modem);
        subscriber->calls.take();
        client.connection(0).updateSessionContent("c", {{2, audio + "m=video 7002 TCP *\r\n"}}, &status);
        settle(modem);
        const Calls heard = subscriber->calls.take();
        ASSERT_EQ(heard.size(), 1U);
        EXPECT_NE(heard.front().find(" [1: 1@192.0.2.9:7000 2@192.0.2.9:7000]"), std::string::npos);
        EXPECT_NE(heard.front().find(" [1: 2@192.0.2.9:7002]"), std::string::npos);
    });
}

// A connection-manager service with one connection, created as modem handle 5, that two listeners hear.
struct HeardConnection {
    explicit HeardConnection(ModemControl& modem) : modem(modem) {
        manager->InitializeService(kIccId, owner, 0, &token, &status);
        settle(modem);
        manager->createConnection(owner->handle, first, "tag", &info);
        info.connection->addListener(second, &token, &status);
        for (const RcsIpcMessage& creation : takeRequests(modem, ClientCmdId::kCreateConnection)) {
            modem.deliver(with(responseTo(creation), uint64_t{5}));
        }
        EXPECT_EQ(first->calls.take(), Calls{"onConnectionEvent 6 tag"});
        EXPECT_EQ(second->calls.take(), Calls{"onConnectionEvent 6 tag"});
    }

    // The modem brings the connection a message, which the first listener hears and the second after it.
    void bringMessage() {
        modem.deliver(
            with(makeIndication(kInstance, IndicationType::kIncomingMessage, 5), CM_INCOMING_MESSAGE{{'x'}, "t", 0}));
    }

    ModemControl& modem;
    const std::shared_ptr<imscmaidlservice::IImsCmService> manager =
        binder::findService<imscmaidlservice::IImsCmService>();
    const std::shared_ptr<CmServiceClient> owner = make<CmServiceClient>();
    const std::shared_ptr<CmConnectionClient> first = make<CmConnectionClient>();
    const std::shared_ptr<CmConnectionClient> second = make<CmConnectionClient>();
    imscmaidlservice::ServiceListenerToken token;
    imscmaidlservice::StatusCode status{};
    imscmaidlservice::ConnectionInfo info;
};

// The first listener hears a message and closes the connection, before the second hears it.
TEST(ConnectionEnds, NoCallReachesAConnectionManagerConnectionOnceItsCloseHasReturned) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(false);
        HeardConnection scene(modem);
        scene.first->onCall = [&](const std::string& /*call*/) {
            scene.manager->closeConnection(scene.owner->handle, scene.info.connectionHandle, &scene.status);
        };
        scene.bringMessage();
        EXPECT_EQ(scene.first->calls.take(), Calls{"handleIncomingMessage 5002=t 5001=x"});
        EXPECT_EQ(scene.second->calls.take(), Calls{});
    });
}

TEST(ConnectionEnds, NoCallReachesAConnectionManagerServiceOnceItsCloseHasReturned) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(false);
        const auto manager = binder::findService<imscmaidlservice::IImsCmService>();
        const auto closing = make<CmServiceClient>();
        const auto staying = make<CmServiceClient>();
        imscmaidlservice::ServiceListenerToken token;
        imscmaidlservice::StatusCode status{};
        for (const auto& client : {staying, closing}) {
            manager->InitializeService(kIccId, client, 0, &token, &status);
            settle(modem);
            EXPECT_EQ(client->calls.take(), (Calls{"onServiceReady 2 for 0", "onStatusChange 2"}));
        }
        const int64_t closingHandle = closing->handle;
        {
            const MainLoopHold hold(modem);
            manager->closeService(closingHandle, &status);
            modem.deliver(with(makeIndication(kInstance, IndicationType::kAcsConnectionStatus, 4),
                               RCS_IPC_ACS_CONNECTION_STATUS{1}));
        }
        settle(modem);
        EXPECT_EQ(closing->calls.take(), Calls{});
        EXPECT_EQ(staying->calls.take(), Calls{"onAcsConnectionStatusChange 1 for 4"});
    });
}

// The gates of the service's connections shut with its own, and those of another service's stay open.
TEST(ConnectionEnds, NoCallReachesTheConnectionsOfAConnectionManagerServiceOnceItsCloseHasReturned) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(false);
        const auto manager = binder::findService<imscmaidlservice::IImsCmService>();
        const auto closing = make<CmServiceClient>();
        const auto staying = make<CmServiceClient>();
        const auto closingUser = make<CmConnectionClient>();
        const auto stayingUser = make<CmConnectionClient>();
        imscmaidlservice::ServiceListenerToken token;
        imscmaidlservice::StatusCode status{};
        uint64_t modemHandle = 5;
        for (const auto& [client, user] : {std::pair{closing, closingUser}, std::pair{staying, stayingUser}}) {
            manager->InitializeService(kIccId, client, 0, &token, &status);
            settle(modem);
            imscmaidlservice::ConnectionInfo info;
            manager->createConnection(client->handle, user, "tag", &info);
            for (const RcsIpcMessage& creation : takeRequests(modem, ClientCmdId::kCreateConnection)) {
                modem.deliver(with(responseTo(creation), modemHandle++));
            }
            EXPECT_EQ(user->calls.take(), Calls{"onConnectionEvent 6 tag"});
        }
        {
            const MainLoopHold hold(modem);
            manager->closeService(closing->handle, &status);
            for (const uint64_t addressee : {5, 6}) {
                modem.deliver(with(makeIndication(kInstance, IndicationType::kIncomingMessage, addressee),
                                   CM_INCOMING_MESSAGE{{'x'}, "t", 0}));
            }
        }
        settle(modem);
        EXPECT_EQ(closingUser->calls.take(), Calls{});
        EXPECT_EQ(stayingUser->calls.take(), Calls{"handleIncomingMessage 5002=t 5001=x"});
    });
}

// A service closed by a listener of one of its connections, on hearing a message: the close waits for nothing, and
// the connection's next listener hears the message no more.
TEST(ConnectionEnds, AConnectionManagerServiceClosedInAConnectionsCallbackEndsTheCallsOfTheConnection) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(false);
        HeardConnection scene(modem);
        scene.first->onCall = [&](const std::string& /*call*/) {
            scene.manager->closeService(scene.owner->handle, &scene.status);
        };
        scene.bringMessage();
        settle(modem);
        EXPECT_EQ(scene.second->calls.take(), Calls{});
    });
}

// The loss of the link ends the connections that it found, and not one that a listener opens on hearing of it.
TEST(ConnectionEnds, TheLossOfTheLinkLeavesAConnectionOpenedOnHearingOfIt) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(false);
        CmClient client(modem, binder::findService<imscmaidlservice::IImsCmService>());
        client.connect(modem, 5);

        const auto later = make<CmConnectionClient>();
        imscmaidlservice::ConnectionInfo info;
        client.owner->onCall = [&](const std::string& call) {
            if (call == "onStatusChange 6") {
                client.manager->createConnection(client.owner->handle, later, "tag", &info);
            }
        };
        reportLinkDown(modem);
        settle(modem);
        client.owner->onCall = nullptr;
        modem.waitUntilIdle();
        std::vector<RcsIpcMessage> creations;
        size_t closes = 0;
        for (RcsIpcMessage& request : modem.takeRequests()) {
            closes += request.getClientCmdId() == ClientCmdId::kCloseConnection ? 1 : 0;
            if (request.getClientCmdId() == ClientCmdId::kCreateConnection) {
                creations.push_back(std::move(request));
            }
        }
        EXPECT_EQ(closes, 1U);
        ASSERT_EQ(creations.size(), 1U);
        modem.deliver(with(responseTo(creations.front()), uint64_t{6}));
        EXPECT_EQ(later->calls.take(), Calls{"onConnectionEvent 6 tag"});
        EXPECT_EQ(takeRequests(modem, ClientCmdId::kCloseConnection).size(), 0U);
    });
}

}  // namespace

// After each loss of the link the modem gives its numbers again, and the clients make new connections. Each client
// then tidies up, closing its old connections by their handles: those closes fail, close nothing of the modem's, and
// leave every new connection open, for its own client alone.
TEST(ConnectionEnds, AConnectionManagerHandleNamesOneConnectionUntilItsClientClosesIt) {
    using imscmaidlservice::StatusCode;
    runInFreshProcess([] {
        ModemControl& modem = startModule(false);
        const auto manager = binder::findService<imscmaidlservice::IImsCmService>();
        constexpr uint64_t kPerClient = 2;
        std::vector<std::unique_ptr<CmClient>> clients;
        for (int i = 0; i < 2; ++i) {
            clients.push_back(std::make_unique<CmClient>(modem, manager));
        }
        for (int loss = 0; loss < 2; ++loss) {
            for (size_t c = 0; c < clients.size(); ++c) {
                for (uint64_t i = 0; i < kPerClient; ++i) {
                    clients[c]->connect(modem, 1 + c * kPerClient + i);
                }
            }
            const size_t firstNew = clients.front()->connections.size() - kPerClient;
            if (loss == 1) {
                // The old connections of each client, which the last loss ended, hold handles that nobody else has.
                for (const auto& client : clients) {
                    for (size_t old = 0; old < firstNew; ++old) {
                        for (const auto& other : clients) {
                            for (size_t fresh = firstNew; fresh < other->connections.size(); ++fresh) {
                                EXPECT_NE(client->connections[old].connectionHandle,
                                          other->connections[fresh].connectionHandle);
                            }
                        }
                        // Stale, they fail and send nothing.
                        imscmaidlservice::IImsCMConnection& stale = *client->connections[old].connection;
                        StatusCode sent = StatusCode::kSuccess;
                        StatusCode statusSet = StatusCode::kSuccess;
                        StatusCode added = StatusCode::kSuccess;
                        imscmaidlservice::ServiceListenerToken token;
                        stale.sendMessage({{{4001, "a"}}, {{4006, {'x'}}}}, 1, &sent);
                        stale.setStatus("tag", 1, &statusSet);
                        stale.addListener(make<CmConnectionClient>(), &token, &added);
                        EXPECT_EQ((std::vector<StatusCode>{sent, statusSet, added}),
                                  std::vector<StatusCode>(3, StatusCode::kFailure));
                        EXPECT_EQ(token.value, 0);
                        client->manager->closeConnection(client->owner->handle,
                                                         client->connections[old].connectionHandle, &client->status);
                        EXPECT_EQ(client->status, StatusCode::kFailure);
                    }
                }
                EXPECT_EQ(takeRequests(modem, ClientCmdId::kCloseConnection).size(), 0U);
                // What the modem sends by its numbers reaches the new connections alone.
                for (uint64_t modemHandle = 1; modemHandle <= clients.size() * kPerClient; ++modemHandle) {
                    sendIncomingMessage(modem, modemHandle);
                }
                for (const auto& client : clients) {
                    for (size_t i = 0; i < client->users.size(); ++i) {
                        EXPECT_EQ(client->users[i]->calls.take().size(), i < firstNew ? 0U : 1U);
                    }
                }
            }
            reportLinkDown(modem);
            settle(modem);
            EXPECT_EQ(takeRequests(modem, ClientCmdId::kCloseConnection).size(), clients.size() * kPerClient);
            for (const auto& client : clients) {
                EXPECT_EQ(client->owner->calls.take(), Calls{"onStatusChange 6"});
            }
        }
    });
}

// From the moment its close returns, before the main loop has closed it, a service takes no call, and nothing of
// it calls its client: a connection that it made before is closed with the modem once the modem has answered.
TEST(ConnectionEnds, AClosedConnectionManagerServiceTakesNoNewConnection) {
    using imscmaidlservice::StatusCode;
    runInFreshProcess([] {
        ModemControl& modem = startModule(false);
        const auto manager = binder::findService<imscmaidlservice::IImsCmService>();
        CmClient client(modem, manager);
        const int64_t closed = client.owner->handle;
        const auto earlier = make<CmConnectionClient>();
        imscmaidlservice::ConnectionInfo earlierInfo;
        manager->createConnection(closed, earlier, "tag", &earlierInfo);
        const std::vector<RcsIpcMessage> creations = takeRequests(modem, ClientCmdId::kCreateConnection);
        ASSERT_EQ(creations.size(), 1U);
        const auto later = make<CmConnectionClient>();
        {
            const MainLoopHold hold(modem);
            StatusCode status = StatusCode::kFailure;
            manager->closeService(closed, &status);
            EXPECT_EQ(status, StatusCode::kSuccess);

            imscmaidlservice::ConnectionInfo info;
            manager->createConnection(closed, later, "tag", &info);
            EXPECT_EQ(info.connection, nullptr);
            EXPECT_EQ(info.connectionHandle, 0);
            imscmaidlservice::ServiceListenerToken token;
            manager->addListener(closed, make<CmServiceClient>(), &token, &status);
            EXPECT_EQ(token.value, 0);
            std::vector<StatusCode> statuses(6, StatusCode::kSuccess);
            manager->closeConnection(closed, earlierInfo.connectionHandle, &statuses[0]);
            manager->getConfiguration(closed, imscmaidlservice::ConfigType::kUser, 0, &statuses[1]);
            manager->methodResponse(closed, {{{3001, "x"}}}, 0, &statuses[2]);
            manager->triggerACSRequest(closed, {}, 0, &statuses[3]);
            manager->triggerDeRegistration(closed, 0, &statuses[4]);
            manager->triggerRegistration(closed, 0, &statuses[5]);
            EXPECT_EQ(statuses, std::vector<StatusCode>(6, StatusCode::kFailure));
            EXPECT_EQ(modem.takeRequests().size(), 0U);
            modem.deliver(with(responseTo(creations.front()), uint64_t{5}));
            sendIncomingMessage(modem, 5);
        }
        settle(modem);
        const std::vector<RcsIpcMessage> closes = takeRequests(modem, ClientCmdId::kCloseConnection);
        ASSERT_EQ(closes.size(), 1U);
        EXPECT_EQ(closes.front().record<CloseConnectionCommand>()->modemHandle, 5U);
        EXPECT_EQ(earlier->calls.take(), Calls{});
        EXPECT_EQ(later->calls.take(), Calls{});
        EXPECT_EQ(client.owner->calls.take(), Calls{});
    });
}
