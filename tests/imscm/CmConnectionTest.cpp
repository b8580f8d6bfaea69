#include "CmFixture.h"
#include "support/Gzip.h"

namespace {

using namespace std::string_literals;

constexpr uint64_t kModemHandle = 0x500000005;

class CmConnection : public CmFixture {
protected:
    void answer(ClientCmdId id, uint16_t modemStatus, int64_t userData, uint64_t modemHandle = kModemHandle) {
        modem.deliver(with(makeResponse(2, id, modemStatus, userData), modemHandle));
    }

    const std::shared_ptr<CmServiceClient> service = open(kIccId2);
    const OpenConnection bystander = connect(*service, 5);
    const OpenConnection opened = connect(*service, kModemHandle);
    IImsCMConnection& connection = *opened.connection;
    Inbox<std::string>& calls = opened.client->calls;

    ~CmConnection() override { EXPECT_EQ(bystander.client->calls.take(), Lines{}); }
};

TEST_F(CmConnection, IsCreatedOrRefusedByTheModemsHandleAlone) {
    OpenConnection refused;
    manager->createConnection(service->handle, refused.client, "chat", &refused);
    const RcsIpcMessage refusedRequest =
        expectRequest(ClientCmdId::kCreateConnection, 2, static_cast<int64_t>(refused.connectionHandle));
    EXPECT_EQ(refusedRequest.record<CreateConnectionCommand>()->featureTags, "chat");
    OpenConnection created;
    manager->createConnection(service->handle, created.client, "chat", &created);
    const RcsIpcMessage createdRequest = onlyRequest();

    modem.deliver(with(responseTo(refusedRequest), uint64_t{0}));
    modem.deliver(with(responseTo(createdRequest, 1), uint64_t{9}));
    // A second answer, one that names the handle alone, and one for a handle that was never given are no
    // connection's.
    modem.deliver(with(responseTo(createdRequest), uint64_t{10}));
    answer(ClientCmdId::kCreateConnection, kModemSuccess, created.connectionHandle, 11);
    answer(ClientCmdId::kCreateConnection, kModemSuccess, created.connectionHandle + 1, 12);
    EXPECT_EQ(refused.client->calls.take(), Lines{"onConnectionEvent 3 chat"});
    EXPECT_EQ(created.client->calls.take(), Lines{"onConnectionEvent 6 chat"});
    EXPECT_EQ(log.count("RCS_CLIENT_CMD_CREATECONNECTION Failed"), 3U);
    EXPECT_TRUE(modem.takeRequests().empty()) << "the modem's connection 9 stays open";
}

TEST_F(CmConnection, SendsAMessageOnlyWithBytesAndSoundNumbers) {
    const auto bytes = bytesOf("INVITE");
    connection.sendMessage({{{4001, "a"}, {4002, "5060"}, {4003, "3"}, {4004, "4"}, {4005, "b"}},
                            {{4006, bytesOf("old")}, {4006, bytes}, {4006, {}}}},
                           8, &status);
    EXPECT_EQ(status, StatusCode::kSuccess);
    EXPECT_EQ(sentCommand<SendMessageCommand>(ClientCmdId::kSendMessage, 2, 8),
              (SendMessageCommand{kModemHandle, "a", 5060, 3, 4, "b", bytes}));

    const OutgoingMessage bad[] = {{{{4001, "a"}}, {}}, {{}, {{4007, bytes}}}, {{{4002, "abc"}}, {{4006, bytes}}}};
    for (const OutgoingMessage& message : bad) {
        connection.sendMessage(message, 8, &status);
        EXPECT_TRUE(refused());
    }
}

TEST_F(CmConnection, RefusesTextsAndNumbersThatTheModemCannotCarry) {
    const auto bytes = bytesOf("INVITE");
    const OutgoingMessage messages[] = {{{{4001, "a\r\nVia: evil"}}, {{4006, bytes}}},
                                        {{{4005, "b\0c"s}}, {{4006, bytes}}},
                                        {std::vector<KeyValuePairStringType>(33, {4002, "1"}), {{4006, bytes}}},
                                        {{}, std::vector<KeyValuePairBufferType>(33, {4006, bytes})}};
    for (const OutgoingMessage& message : messages) {
        connection.sendMessage(message, 8, &status);
        EXPECT_TRUE(refused());
    }
    for (const std::string& callId : {"c1\r\nVia: evil"s, "c1\0"s, std::string(257, 'c')}) {
        connection.closeTransaction(callId, 1, &status);
        EXPECT_TRUE(refused());
    }
    connection.setStatus("+g.a\nVia: evil", 1, &status);
    EXPECT_TRUE(refused());
    for (const int32_t sessionStatus : {-1, 256, 1000}) {
        connection.setStatus("+g.a", sessionStatus, &status);
        EXPECT_TRUE(refused()) << sessionStatus;
    }
    EXPECT_EQ(log.count("ImsCMConnectionImpl: refused "), 11U);
    connection.setStatus("+g.a", 255, &status);
    EXPECT_EQ(status, StatusCode::kSuccess);
}

TEST_F(CmConnection, ClosesTransactionsUnderTheModemsHandle) {
    connection.closeTransaction("", 1, &status);
    EXPECT_TRUE(refused());
    connection.closeTransaction("call-1", 2, &status);
    const auto one = sentCommand<CloseTransactionCommand>(ClientCmdId::kCloseTransaction, 2, 2);
    EXPECT_EQ(one.modemHandle, kModemHandle);
    EXPECT_EQ(one.callId, "call-1");
    connection.closeAllTransactions(3, &status);
    EXPECT_EQ(sentCommand<CloseAllTransactionsCommand>(ClientCmdId::kCloseAllTransactions, 2, 3).modemHandle,
              kModemHandle);
    EXPECT_EQ(status, StatusCode::kSuccess);
}

TEST_F(CmConnection, ConvertsOnlyTheStatusOfASentMessage) {
    answer(ClientCmdId::kSendMessage, 17, -1);
    answer(ClientCmdId::kSendMessage, 30, 0x100000002);
    answer(ClientCmdId::kCloseTransaction, 17, 3);
    answer(ClientCmdId::kCloseAllTransactions, 30, 0);
    answer(ClientCmdId::kSendMessage, 0, 4, 99);
    EXPECT_EQ(calls.take(), (Lines{"onCommandStatus 5 for -1", "onCommandStatus 13 for 2", "onCommandStatus 17 for 3",
                                   "onCommandStatus 30 for 0"}));
    EXPECT_TRUE(log.contains("no connection found for handle 4 "));
}

// The answer carries no modem handle: the request names the connection by its handle, and a connection that gets the
// handle after it does not take its late answer.
TEST_F(CmConnection, TakesAStatusAnswerOnlyWhileItIsOpen) {
    connection.setStatus("chat", 1, &status);
    const RcsIpcMessage request = onlyRequest();
    ASSERT_NE(request.record<SetStatusCommand>(), nullptr);
    EXPECT_EQ(request.record<SetStatusCommand>()->featureTag, "chat");
    EXPECT_EQ(request.record<SetStatusCommand>()->status, 1);
    EXPECT_EQ(connection::handleOf(request.getUserData()), static_cast<uint64_t>(opened.connectionHandle));
    modem.deliver(responseTo(request));
    EXPECT_EQ(log.count("RCS_CLIENT_CMD_SETSTATUS: SUCCESS"), 1U);

    manager->closeConnection(service->handle, opened.connectionHandle, &status);
    EXPECT_EQ(closedHandles(), Handles{kModemHandle});
    const OpenConnection next = connect(*service, 6);
    EXPECT_EQ(next.connectionHandle, opened.connectionHandle);
    modem.deliver(responseTo(request));
    modem.deliver(makeResponse(2, ClientCmdId::kSetStatus, kModemSuccess, 0xBAD));
    EXPECT_EQ(log.count("RCS_CLIENT_CMD_SETSTATUS: SUCCESS"), 1U);
    EXPECT_EQ(calls.take(), Lines{});
    EXPECT_EQ(next.client->calls.take(), Lines{});
}

TEST_F(CmConnection, DeliversIncomingBytesInflatedOrElseTheTextAlone) {
    const std::pair<CM_INCOMING_MESSAGE, std::string> cases[] = {{{bytesOf("BYE"), "t", 0}, " 5001=BYE"},
                                                                 {{gzipped("BYE"), "t", 2}, " 5001=BYE\0"s},
                                                                 {{bytesOf("BYE"), "t", 1}, ""},
                                                                 {{overlongGzip(), "t", 1}, ""},
                                                                 {{{}, "t", 0}, ""}};
    for (const auto& [message, bytes] : cases) {
        modem.deliver(with(makeIndication(2, IndicationType::kIncomingMessage, kModemHandle), message));
        EXPECT_EQ(calls.take(), Lines{"handleIncomingMessage 5002=t" + bytes});
    }
}

TEST_F(CmConnection, TellsEveryListenerThoughOneIsDeadAndOneLeavesInItsCallback) {
    const auto leaving = ndk::SharedRefBase::make<CmConnectionClient>();
    const auto staying = ndk::SharedRefBase::make<CmConnectionClient>();
    connection.addListener(leaving, &token, &status);
    const int64_t leavingToken = token.value;
    EXPECT_EQ(leavingToken, opened.listenerToken + 1);
    leaving->onCall = [&](const std::string&) { connection.removeListener(leavingToken, &status); };
    connection.addListener(staying, &token, &status);
    binder::kill(*opened.client);

    for (const uint8_t event : {1, 200}) {
        modem.deliver(with(makeIndication(2, IndicationType::kConnectionEvent, kModemHandle),
                           RCS_IPC_CONNECTION_EVENT{event, 1, "others", 0, 0}));
    }
    EXPECT_EQ(leaving->calls.take(), Lines{"onConnectionEvent 1 tag"});
    EXPECT_EQ(staying->calls.take(), (Lines{"onConnectionEvent 1 tag", "onConnectionEvent 200 tag"}));
    EXPECT_EQ(log.count("HandleModemConnectionEventIndication: FAILED to notify Client"), 2U);
    connection.removeListener(leavingToken, &status);
    EXPECT_TRUE(refused());
}

TEST_F(CmConnection, RefusesANullListenerAndOneWithoutAFreeToken) {
    connection.addListener(nullptr, &token, &status);
    EXPECT_TRUE(refused());
    for (size_t i = 1; i < ImsCMConnectionImpl::kListenersPerConnection; ++i) {
        connection.addListener(opened.client, &token, &status);
        ASSERT_EQ(status, StatusCode::kSuccess);
    }
    connection.addListener(opened.client, &token, &status);
    EXPECT_TRUE(refused());
    EXPECT_EQ(token.value, 0);
}

}  // namespace
