#include <thread>
#include <vector>

#include "CmFixture.h"
#include "android/ClockControl.h"
#include "binder/BinderControl.h"
#include "connection/KeptHandles.h"

namespace {

class CmService : public CmFixture {
protected:
    // Opens a service that must be refused and checks all the traces of it: the status, the token,
    // the logged reason and the missing creation callback. The default client is made anew for
    // each call, so no refusal depends on an earlier one.
    void expectRefusal(const char* iccId, const char* logLine,
                       const std::shared_ptr<CmServiceClient>& client = newClient()) {
        // A value that no refusal leaves behind: finding 0 afterwards proves that the call itself
        // wrote the token.
        token.value = -1;
        manager->InitializeService(iccId, client, 0, &token, &status);
        // A creation wrongly queued for the loop would run here, so the check for its log line
        // below has something to find.
        loop.drain();
        EXPECT_TRUE(refused()) << logLine;
        EXPECT_EQ(token.value, 0) << logLine;
        EXPECT_TRUE(log.contains(logLine)) << logLine;
        EXPECT_FALSE(log.contains("CmServiceCreatedCb")) << logLine;
    }
};

TEST_F(CmService, AnnouncesEachServiceToItsOwnClientFromTheLoop) {
    const auto first = newClient();
    const auto second = newClient();
    manager->InitializeService(kIccId1, first, 1, &token, &status);
    manager->InitializeService(kIccId1, second, -2, &token, &status);
    EXPECT_EQ(status, StatusCode::kSuccess);
    // Bits 8 to 15 are masked out because they may differ between services: 0xFF0201 & ~0xFF00
    // gives 0xFF0001. The rest of the token is fixed for the first listener of a service.
    EXPECT_EQ(token.value & ~0xFF00, 0xFF0001);
    // Nothing may reach a client before the loop runs, even though the call has already reported
    // success.
    EXPECT_EQ(first->calls.take(), Lines{});

    loop.drain();
    // The number after "for" is the user data of the client's own call, 1 here and -2 below, so a
    // mixed-up client would show.
    EXPECT_EQ(first->calls.take(), (Lines{"onServiceReady 2 for 1", "onStatusChange 2"}));
    EXPECT_EQ(second->calls.take(), (Lines{"onServiceReady 2 for -2", "onStatusChange 2"}));
    EXPECT_NE(first->handle, second->handle);
}

// Each step adds a fault that goes before all the earlier ones.
TEST_F(CmService, RefusesToOpenForTheFirstReasonThatApplies) {
    expectRefusal(kIccId1, "NULL listener", nullptr);
    RcsProxy::currentRcmVersion = 1;
    expectRefusal(kIccId1, "InitializeService_2_1 unsupported -1");
    RcsProxy::currentRcmVersion = 0;
    expectRefusal(kIccId1, "InitializeService unsupported -1");
    // The version is still 0 here, so this line proves that the iccId is looked up before the
    // version is judged.
    expectRefusal("8901", "UnSupported iccId");
    modem.setSupportedServices(kSupportsCapabilityExchange);
    expectRefusal("8901", "modem not ready/supported");
    expectRefusal("", "iccId is empty");
    // The error stays in force after it is delivered: the next attempt is refused for it although
    // its iccId is empty too.
    modem.deliver(makeIndication(1, IndicationType::kAcsError));
    expectRefusal("", "ACS Error Response Received");
    // The last argument turns single registration on, and that reason goes before the empty iccId.
    manager = ndk::SharedRefBase::make<ImsCmServiceImpl>(&loop, modem.proxy(), true);
    expectRefusal("", "Not Supported as IMS Single reg Enabled");
    // Neither the replaced manager nor the refusing one may leave a listener registered with the
    // modem.
    EXPECT_EQ(modem.listenerCount(), 0U);
}

TEST_F(CmService, RefusesEveryCallOnAServiceThatIsClosed) {
    const auto other = open();
    const auto client = open();
    const int64_t stale = client->handle;
    manager->closeService(stale, &status);
    // Closing twice is harmless: the second close finds no service and leaves just a line in the
    // log.
    manager->closeService(stale, &status);
    manager->removeListener(stale, token.value, &status);
    // This is the status of `removeListener`, the last of the three calls. It reports success for
    // a closed service, and the failure shows in the log alone.
    EXPECT_EQ(status, StatusCode::kSuccess);
    loop.drain();
    // The test's own pointer is the last one, so the closed service has let go of its client.
    EXPECT_EQ(client.use_count(), 1);
    EXPECT_TRUE(log.contains("itrs are at end"));
    EXPECT_TRUE(log.contains("removeListener invalid Service handl"));

    manager->addListener(stale, client, &token, &status);
    EXPECT_TRUE(refused());
    // The token still held the value from opening the service, so 0 shows that the refusal cleared
    // it.
    EXPECT_EQ(token.value, 0);
    OpenConnection attempt;
    manager->createConnection(stale, attempt.client, "tag", &attempt);
    EXPECT_EQ(attempt.connection, nullptr);
    manager->closeConnection(stale, 0, &status);
    EXPECT_TRUE(refused());
    manager->getConfiguration(stale, ConfigType::kUser, 0, &status);
    EXPECT_TRUE(refused());
    manager->methodResponse(stale, {{{3001, "x"}}}, 0, &status);
    EXPECT_TRUE(refused());
    manager->triggerACSRequest(stale, {}, 0, &status);
    EXPECT_TRUE(refused());
    manager->triggerDeRegistration(stale, 0, &status);
    EXPECT_TRUE(refused());
    manager->triggerRegistration(stale, 0, &status);
    EXPECT_TRUE(refused());
    // The other service was opened first and must survive everything done with the stale handle.
    EXPECT_TRUE(isOpen(*other));
}

// From the moment its close returns, a service's connections are closed with the modem and send nothing: for a close
// from outside every callback, and for one inside a callback of the connection itself, which waits for no thread.
TEST_F(CmService, ClosesTheConnectionsOfAServiceWithTheModemAsItsCloseReturns) {
    for (const bool inCallback : {false, true}) {
        const auto client = open();
        const OpenConnection opened = connect(*client, 5);
        StatusCode sent = StatusCode::kOther;
        StatusCode statusSet = StatusCode::kOther;
        Handles closed;
        // Runs either directly or inside the connection's callback. The closed handles are
        // collected as soon as the close returns, before the loop can run, and taking them empties
        // the modem's list, so that a request sent by the two uses below would stand out.
        const auto closeAndUse = [&] {
            manager->closeService(client->handle, &status);
            closed = closedHandles();
            opened.connection->sendMessage(
                {{{4001, "a"}, {4002, "5060"}, {4003, "3"}, {4004, "4"}, {4005, "b"}}, {{4006, {'x'}}}}, 8, &sent);
            opened.connection->setStatus("tag", 1, &statusSet);
        };
        if (inCallback) {
            // The hook refers to locals of this round, and it is removed once the message is
            // delivered so that no later call can run the close again.
            opened.client->onCall = [&](const std::string& /*call*/) { closeAndUse(); };
            modem.deliver(
                with(makeIndication(1, IndicationType::kIncomingMessage, 5), CM_INCOMING_MESSAGE{{'x'}, "t", 0}));
            opened.client->onCall = nullptr;
        } else {
            closeAndUse();
        }
        EXPECT_EQ(closed, Handles{5}) << inCallback;
        EXPECT_EQ(sent, StatusCode::kFailure) << inCallback;
        EXPECT_EQ(statusSet, StatusCode::kFailure) << inCallback;
        // The close request was already taken in `closeAndUse`, so whatever is found here came
        // from the message or the status that had to fail.
        EXPECT_TRUE(modem.takeRequests().empty()) << inCallback;
        loop.drain();
        // A message that arrives late for the closed connection must reach nobody. The counts
        // below stay at 1 for the message that triggered the close inside the callback, and at 0
        // for the close from outside.
        modem.deliver(with(makeIndication(1, IndicationType::kIncomingMessage, 5), CM_INCOMING_MESSAGE{{'x'}, "t", 0}));
        EXPECT_TRUE(modem.takeRequests().empty()) << inCallback << ": the loop's close finds nothing more to close";
        EXPECT_EQ(opened.client->calls.take().size(), inCallback ? 1U : 0U);
        EXPECT_EQ(client->calls.take(), Lines{}) << inCallback;
    }
}

// The second iccId must lead to instance 2 in every request, and the user data must come through
// unchanged, negative values included.
TEST_F(CmService, SendsItsRequestsToTheInstanceOfItsSim) {
    const int64_t handle = open(kIccId2)->handle;
    manager->triggerRegistration(handle, -1, &status);
    expectRequest(ClientCmdId::kTriggerRegistration, 2, -1);
    manager->triggerDeRegistration(handle, 2, &status);
    expectRequest(ClientCmdId::kTriggerDeregistration, 2, 2);
    manager->getConfiguration(handle, ConfigType::kDevice, 3, &status);
    EXPECT_EQ(sentCommand<GetConfigurationCommand>(ClientCmdId::kGetConfiguration, 2, 3).type, 1);
    manager->triggerACSRequest(handle, AutoconfigTriggerReason{7}, 4, &status);
    EXPECT_EQ(sentCommand<AcsRequestCommand>(ClientCmdId::kTriggerAcsRequest, 2, 4).reason, 7);

    // The pairs are told apart by key and not by position: 3002 carries the code as text, so "403"
    // becomes 403, and 3001 carries the wording.
    manager->methodResponse(handle, {{{3002, "403"}, {3001, "Forbidden"}}}, 5, &status);
    EXPECT_EQ(status, StatusCode::kSuccess);
    const auto restoration = sentCommand<RegRestorationCommand>(ClientCmdId::kTriggerRegRestoration, 2, 5);
    EXPECT_EQ(restoration.text, "Forbidden");
    EXPECT_EQ(restoration.code, 403);
    // With no pairs there is no code to send, and "none" is not a number. Both are refused rather
    // than sent with a made-up code.
    for (const MethodResponseData& bad : {MethodResponseData{}, MethodResponseData{{{3002, "none"}}}}) {
        manager->methodResponse(handle, bad, 6, &status);
        EXPECT_TRUE(refused());
    }
}

TEST_F(CmService, RefusesTextsAndNumbersThatTheModemCannotCarry) {
    using namespace std::string_literals;
    const int64_t handle = open(kIccId2)->handle;
    // A line break, an embedded zero and 16777216 characters. The `s` suffix matters: without it
    // the second tag would end at its zero and arrive as a plain "+g.a".
    for (const std::string& tag : {"+g.a\r\nVia: evil"s, "+g.a\0+g.b"s, std::string(1 << 24, 'a')}) {
        OpenConnection attempt;
        manager->createConnection(handle, attempt.client, tag, &attempt);
        EXPECT_EQ(attempt.connection, nullptr);
        EXPECT_EQ(attempt.connectionHandle, 0);
    }
    // The last entry is 33 copies of a pair that is well formed in itself, so it is the number of
    // pairs that is refused.
    const MethodResponseData restorations[] = {{{{3001, "Forbidden\r\nVia: evil"}}},
                                               {{{3002, "403"}, {3001, "x\0y"s}}},
                                               {std::vector<KeyValuePairStringType>(33, {3002, "403"})}};
    for (const MethodResponseData& restoration : restorations) {
        manager->methodResponse(handle, restoration, 6, &status);
        EXPECT_TRUE(refused());
    }
    // 258 is 0x102: cut down to one byte it would become 2 and pass for a small type, so it has to
    // be checked before any narrowing.
    manager->getConfiguration(handle, ConfigType{258}, 3, &status);
    EXPECT_TRUE(refused());
    manager->triggerACSRequest(handle, AutoconfigTriggerReason{-1}, 4, &status);
    EXPECT_TRUE(refused());
    // Three tags, three restorations, one configuration type and one trigger reason make the eight
    // refusals. The count shows that each was stopped by this check and not for some other cause.
    EXPECT_EQ(log.count("ImsCmServiceImpl: refused "), 8U);
}

TEST_F(CmService, AddsAndRemovesListenersUntilTheTokensRunOut) {
    const auto first = open();
    // `token` still holds the listener token that `open()` received, so this removes the service's
    // first listener.
    manager->removeListener(first->handle, token.value, &status);
    const auto added = newClient();
    manager->addListener(first->handle, nullptr, &token, &status);
    EXPECT_TRUE(refused());
    // The removal has to be finished before the adds: as many listeners as a service may have fit
    // only if the removed one's token is free again.
    loop.drain();
    for (size_t i = 0; i < ServiceData::kListenersPerService; ++i) {
        // The same client is added over and over. Each add takes a token of its own, so one
        // response reaches this client once per token, as counted at the end.
        manager->addListener(first->handle, added, &token, &status);
        ASSERT_EQ(status, StatusCode::kSuccess);
    }
    manager->addListener(first->handle, added, &token, &status);
    EXPECT_TRUE(refused());
    EXPECT_EQ(token.value, 0);
    EXPECT_TRUE(log.contains("addListener no free listener token"));

    manager->triggerRegistration(first->handle, 0, &status);
    modem.deliver(responseTo(onlyRequest()));
    EXPECT_EQ(first->calls.take(), Lines{});
    EXPECT_EQ(added->calls.take().size(), ServiceData::kListenersPerService);
}

// A client's share of connections ends well before the handles do, and the next client gets its own.
TEST_F(CmService, RefusesAConnectionWithoutAListenerBeyondItsClientsShareOrWithoutAFreeHandle) {
    OpenConnection attempt;
    manager->createConnection(open()->handle, nullptr, "tag", &attempt);
    EXPECT_EQ(attempt.connection, nullptr);

    // This many clients, each taking a full share, use up all the handles, so the client after
    // them gets none at all.
    constexpr size_t kClients = connection::kHandlesPerOwner / ImsCmServiceImpl::kConnectionsPerClient;
    for (uid_t uid = 1; uid <= kClients + 1; ++uid) {
        // Calls made while this object lives count as coming from that uid, which gives each pass
        // a share of its own.
        const binder::CallingUid caller(uid);
        const auto client = open();
        // One attempt more than the share. With a share of 32, attempts 1 to 32 send a creation
        // and attempt 33 is refused.
        for (size_t i = 0; i < ImsCmServiceImpl::kConnectionsPerClient + 1; ++i) {
            // Starts from an empty attempt, so that a connection left from the previous pass
            // cannot hide a refusal. Dropping the reference gives nothing back: the share still
            // fills up.
            attempt = {};
            manager->createConnection(client->handle, attempt.client, "", &attempt);
        }
        EXPECT_EQ(attempt.connection, nullptr);
        EXPECT_EQ(attempt.connectionHandle, 0);
        EXPECT_EQ(attempt.listenerToken, 0);
        EXPECT_EQ(modem.takeRequests().size(), uid <= kClients ? ImsCmServiceImpl::kConnectionsPerClient : 0U);
    }
    EXPECT_TRUE(log.contains("createConnection client[1] holds its 32 connections"));
    EXPECT_TRUE(log.contains("no free connection handle"));
}

// One client that opens connections until it is refused, and closes them before the modem answers, leaves the
// others theirs: what it holds counts against it alone until the answers come.
TEST_F(CmService, AClientThatTakesEveryConnectionItMayLeavesTheOthersTheirs) {
    const auto greedy = open();
    std::vector<int64_t> handles;
    for (int i = 0; i < 300; ++i) {
        OpenConnection attempt;
        manager->createConnection(greedy->handle, attempt.client, "tag", &attempt);
        if (attempt.connectionHandle != 0) {
            handles.push_back(attempt.connectionHandle);
        }
    }
    EXPECT_EQ(handles.size(), ImsCmServiceImpl::kConnectionsPerClient);
    // Taken before the closes, so that the list holds the creations alone, ready to be answered
    // later.
    const std::vector<RcsIpcMessage> creations = modem.takeRequests();
    for (const int64_t handle : handles) {
        manager->closeConnection(greedy->handle, handle, &status);
    }
    // All the handles are closed by now, yet the share is still full, because each closed
    // connection counts until its creation is answered.
    OpenConnection again;
    manager->createConnection(greedy->handle, again.client, "tag", &again);
    EXPECT_EQ(again.connection, nullptr) << "its closed connections still await their answers";

    const binder::CallingUid caller(1);
    const auto other = open();
    const OpenConnection opened = connect(*other, 5);
    EXPECT_NE(opened.connection, nullptr);

    // The late answers carry the modem handle 0. They end the waits, and with them what the closed
    // connections still counted for.
    for (const RcsIpcMessage& creation : creations) {
        modem.deliver(with(responseTo(creation), uint64_t{0}));
    }
    manager->createConnection(greedy->handle, again.client, "tag", &again);
    EXPECT_NE(again.connection, nullptr);
}

// A lone client whose closed connections' creations are never answered gets its share back once their waits end,
// though nothing else has looked at the table meanwhile.
TEST_F(CmService, AClientsShareComesBackOnceTheWaitsOfItsClosedConnectionsEnd) {
    const auto alone = open();
    std::vector<int64_t> handles;
    for (size_t i = 0; i < ImsCmServiceImpl::kConnectionsPerClient; ++i) {
        OpenConnection attempt;
        manager->createConnection(alone->handle, attempt.client, "tag", &attempt);
        ASSERT_NE(attempt.connection, nullptr);
        handles.push_back(attempt.connectionHandle);
    }
    // The creations are dropped unanswered. This also leaves the list empty, so the request found
    // at the end must be the new creation.
    modem.takeRequests();
    for (const int64_t handle : handles) {
        manager->closeConnection(alone->handle, handle, &status);
    }
    // One second past the longest wait. No drain and no modem message follows, so
    // `createConnection` itself has to notice that the waits are over.
    clockcontrol::advance(connection::kAnswerWaitMillis + 1000);
    OpenConnection again;
    manager->createConnection(alone->handle, again.client, "tag", &again);
    EXPECT_NE(again.connection, nullptr);
    EXPECT_EQ(onlyRequest().getClientCmdId(), ClientCmdId::kCreateConnection);
}

TEST_F(CmService, RefusesAClientAServiceBeyondItsShare) {
    size_t opened = 0;
    for (int i = 0; i < 300; ++i) {
        const auto client = newClient();
        manager->InitializeService(kIccId1, client, 0, &token, &status);
        // A refused call leaves the token at 0, so this counts the services that were really
        // opened, although their clients go out of scope at once.
        opened += token.value != 0 ? 1 : 0;
    }
    loop.drain();
    EXPECT_EQ(opened, ImsCmServiceImpl::kServicesPerClient);
    EXPECT_TRUE(log.contains("InitializeService FAILED client["));
    // The limit belongs to the calling uid: another one can still open a service.
    const binder::CallingUid caller(1);
    EXPECT_TRUE(isOpen(*open()));
}

// The handle that opens a service is drawn at random: from its own handle, a client finds no other service by
// guessing near it, and learns nothing of where the services lie.
TEST_F(CmService, GivesServiceHandlesThatCannotBeFoundFromAnother) {
    const auto first = open();
    const auto second = open();
    for (const auto& client : {first, second}) {
        EXPECT_GT(client->handle, 0);
    }
    EXPECT_NE(first->handle, second->handle);
    const auto guesser = newClient();
    // Tries 8192 handles, 4096 on each side in steps of 8, up to 32768 away from a handle that
    // exists.
    for (int64_t step = 1; step <= 4096; ++step) {
        for (const int64_t guess : {second->handle - 8 * step, second->handle + 8 * step}) {
            // Adding a listener serves as the probe: a token other than 0 would mean that the
            // guess named an open service.
            manager->addListener(guess, guesser, &token, &status);
            ASSERT_EQ(token.value, 0) << "found " << guess;
        }
    }
}

TEST_F(CmService, ClosesAConnectionOnlyForItsOwnServiceAndOnlyOnce) {
    const auto owner = open();
    const auto stranger = open();
    const OpenConnection opened = connect(*owner, 5);
    // The connection exists and its handle is right, so the refusal comes from the service handle,
    // which is not the owner's.
    manager->closeConnection(stranger->handle, opened.connectionHandle, &status);
    EXPECT_TRUE(refused());

    manager->closeConnection(owner->handle, opened.connectionHandle, &status);
    EXPECT_EQ(status, StatusCode::kSuccess);
    EXPECT_EQ(closedHandles(), Handles{5});
    manager->closeConnection(owner->handle, opened.connectionHandle, &status);
    EXPECT_TRUE(refused());
    // The client closed the connection itself and is not told about it.
    EXPECT_EQ(opened.client->calls.take(), Lines{});
}

TEST_F(CmService, ADeathClosesTheClientsOwnConnectionsAndNobodyElses) {
    const auto dying = open(kIccId2);
    const auto other = open();
    const OpenConnection lost = connect(*dying, 5);
    connect(*other, 6);
    const auto added = newClient();
    manager->addListener(other->handle, added, &token, &status);
    // This client is merely an extra listener of the other service, so its death must not close
    // that service.
    kill(*added);
    kill(*dying);

    // The one close sent is for modem handle 5 on instance 2. The other client's handle 6 must not
    // be closed.
    EXPECT_EQ(sentCommand<CloseConnectionCommand>(ClientCmdId::kCloseConnection, 2, fromUserData(lost.connection.get()))
                  .modemHandle,
              5U);
    EXPECT_EQ(lost.client.use_count(), 1);
    EXPECT_FALSE(isOpen(*dying));
    EXPECT_TRUE(isOpen(*other));
}

TEST_F(CmService, ClosingAServiceEndsItsDeathLinkEvenWithoutListeners) {
    const auto gone = open();
    // Without listeners the service has nothing left but its opening client, so the death link
    // must be ended by the close itself.
    manager->removeListener(gone->handle, token.value, &status);
    manager->closeService(gone->handle, &status);
    loop.drain();
    EXPECT_FALSE(isOpen(*gone));

    const auto next = open();
    kill(*gone);
    EXPECT_FALSE(log.contains("serviceDied()"));
    EXPECT_TRUE(isOpen(*next));
}

// The loop first runs the close, then the opener's ready callback, which opens `next`, and then
// the death of the closed client. That late notice must not be taken for one about the new
// service.
TEST_F(CmService, ADeathThatIsQueuedBehindTheCloseSparesANewService) {
    const auto gone = open();
    const auto opener = newClient();
    const auto next = newClient();
    opener->onCall = [&](const std::string& call) {
        // The opener also hears a status change, and without this test it would open a second
        // service for `next`.
        if (call.starts_with("onServiceReady")) {
            manager->InitializeService(kIccId1, next, 0, &token, &status);
        }
    };
    manager->closeService(gone->handle, &status);
    manager->InitializeService(kIccId1, opener, 0, &token, &status);
    kill(*gone);
    EXPECT_TRUE(isOpen(*next));
}

TEST_F(CmService, KeepsNoServiceForAClientThatDiedDuringItsCall) {
    const auto dead = newClient();
    // Kills the client before the call, so that the failure comes up when the loop makes the first
    // callback.
    binder::kill(*dead);
    manager->InitializeService(kIccId1, dead, 0, &token, &status);
    loop.drain();
    EXPECT_TRUE(log.contains("onServiceReady callback FAILED"));
    // After the first failed callback no other is tried, and the service lets go of its client.
    EXPECT_FALSE(log.contains("Triggering onStatusChange"));
    EXPECT_EQ(dead.use_count(), 1);
}

TEST_F(CmService, LeavesNoConnectionBehindWhenAServiceClosesUnderItsClient) {
    for (int round = 0; round < 20; ++round) {
        const auto client = open();
        std::atomic<size_t> created = 0;
        std::thread opener([&] {
            OpenConnection attempt;
            do {
                // The status sent on each pass makes the modem call the client while connections
                // are being opened, which is also how the main thread learns that the opener is
                // running.
                modem.send(
                    with(makeIndication(1, IndicationType::kAcsConnectionStatus), RCS_IPC_ACS_CONNECTION_STATUS{}));
                manager->createConnection(client->handle, attempt.client, "tag", &attempt);
                created += attempt.connection != nullptr ? 1 : 0;
            } while (attempt.connection != nullptr);
        });
        // Closes only after the client has heard something, so that the close falls among the
        // opener's calls.
        EXPECT_TRUE(client->calls.waitForCount(1));
        manager->closeService(client->handle, &status);
        loop.drain();
        // Once the opener has ended, `created` is final and no further creation can reach the
        // modem.
        opener.join();
        modem.waitUntilIdle();
        // None has a modem handle yet, so each is closed with the modem as its answer comes.
        uint64_t modemHandle = 0;
        // Answers the creations with handles 1, 2, 3 and so on. If the opener got 12 connections,
        // 12 closes must follow, and fewer would mean that one outlived its service.
        for (const RcsIpcMessage& request : modem.takeRequests()) {
            if (request.getClientCmdId() == ClientCmdId::kCreateConnection) {
                modem.send(with(responseTo(request), ++modemHandle));
            }
        }
        modem.waitUntilIdle();
        EXPECT_EQ(closedHandles().size(), created);
    }
}

}  // namespace
