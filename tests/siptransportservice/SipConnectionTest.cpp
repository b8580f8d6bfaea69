/*
 * Exercises one SIP connection through its client interface while the test plays the modem. The
 * fixture opens two connections on the same slot and the tests act on one of them: a call puts a
 * request before the modem, sent() takes it, an answer or indication is delivered, and the
 * callbacks that the client wrote down are compared. The second connection shows that nothing
 * meant for the first goes astray. Looking at requests or calls also takes them, so an expectation
 * covers just what happened since the last look.
 */
#include "SipTransportFixture.h"
#include "sessionservice/ImsSessionServiceFactory.h"
#include "support/Gzip.h"
#include "support/SessionClient.h"

using namespace rcssipaidlservice;

namespace {

// The low 32 bits equal the bystander's 7, so a handle cut to 32 bits on its way would reach the
// wrong connection and fail the check in the destructor.
constexpr uint64_t kHandle = 0x1'0000'0007;
const std::string kNoCause = " RCS_CONNECTION_CAUSE_CODE_NONE";

class SipConnection : public SipTransportFixture {
protected:
    // A test that expects calls on the bystander must take them itself before it ends, as this
    // check sees whatever is left.
    ~SipConnection() override { EXPECT_EQ(bystander.calls(), Calls{}); }

    template <typename Record>
    Calls after(IndicationType type, Record record) {
        modem.deliver(with(makeIndication(kSlot, type, kHandle), std::move(record)));
        return opened.calls();
    }

    Calls afterEvent(const RCS_IPC_CONNECTION_EVENT& event) { return after(IndicationType::kConnectionEvent, event); }

    // `modemStatus` is the modem's own code; what the client hears for it depends on the kind of
    // command that `message` was.
    Calls afterAnswer(const RcsIpcMessage& message, uint16_t modemStatus) {
        modem.deliver(with(responseTo(message, modemStatus), kHandle));
        return opened.calls();
    }

    // The order matters: `connection` refers to what `opened` holds, so `opened` must be
    // initialised first.
    Connection bystander = open(7);
    Connection opened = open(kHandle);
    ISipConnection& connection = *opened.connection;
};

TEST_F(SipConnection, SendsAMessageWithItsFields) {
    const auto bytes = bytesOf("INVITE");
    // The number 70000 arrives as 70000 - 65536 = 4464, cut to 16 bits, and the empty text for a
    // number becomes 0 instead of failing the call.
    connection.sendMessage({{{4001, "a"}, {4002, "70000"}, {4003, ""}, {4004, "9"}, {4005, "b"}}, bytes}, 21, &status);
    EXPECT_EQ(status, Status::kSuccess);
    const RcsIpcMessage message = sent();
    EXPECT_EQ(commandOf<SendMessageCommand>(message), (SendMessageCommand{kHandle, "a", 4464, 0, 9, "b", bytes}));
    // The modem's 5 comes out as 3 for a message, together with the 21 that was given to
    // sendMessage().
    EXPECT_EQ(afterAnswer(message, 5), Calls{"command 3 21"});
}

TEST_F(SipConnection, SendsNothingForABadCommand) {
    for (const MessageData& bad : {MessageData{}, MessageData{{{4002, "abc"}}, bytesOf("INVITE")}}) {
        connection.sendMessage(bad, 0, &status);
        // Setting the status back to success keeps a call that writes none from passing on the
        // failure of the call before.
        EXPECT_EQ(std::exchange(status, Status::kSuccess), Status::kFailure);
    }
    connection.closeTransaction("", 0, &status);
    EXPECT_EQ(status, Status::kFailure);
    EXPECT_TRUE(nothingSent());
}

TEST_F(SipConnection, RefusesTextsAndNumbersThatTheModemCannotCarry) {
    using namespace std::string_literals;
    const auto bytes = bytesOf("INVITE");
    // The `s` suffix keeps what follows a NUL; without it the literal would end there and be a
    // plain "b".
    const MessageData messages[] = {{{{4001, "a\r\nVia: evil"}}, bytes},
                                    {{{4005, "b\0c"s}}, bytes},
                                    {std::vector<KeyValuePairStringType>(33, {4002, "1"}), bytes}};
    for (const MessageData& message : messages) {
        connection.sendMessage(message, 0, &status);
        EXPECT_EQ(std::exchange(status, Status::kSuccess), Status::kInvalidParameter);
    }
    for (const std::string& callId : {"c1\r\nVia: evil"s, "c1\0"s, std::string(257, 'c')}) {
        connection.closeTransaction(callId, 0, &status);
        EXPECT_EQ(std::exchange(status, Status::kSuccess), Status::kInvalidParameter);
        connection.updateSessionContent(callId, {{1, sdpWithPort(10)}}, &status);
        EXPECT_EQ(std::exchange(status, Status::kSuccess), Status::kInvalidParameter);
    }
    // Seventeen valid entries test the count alone, and the single entry ending in a NUL tests the
    // text.
    for (const std::vector<SessionData>& sessions :
         {std::vector<SessionData>(17, {1, sdpWithPort(10)}), std::vector<SessionData>{{1, "v=0\r\n\0"s}}}) {
        connection.updateSessionContent("call", sessions, &status);
        EXPECT_EQ(std::exchange(status, Status::kSuccess), Status::kInvalidParameter);
    }
    connection.setStatus("+g.a\r\nVia: evil", RcsSessionStatus{2}, 0, &status);
    EXPECT_EQ(std::exchange(status, Status::kSuccess), Status::kInvalidParameter);
    // All three lie outside 0 to 255; cut to one byte, 256 would turn into 0 and 1000 into 232.
    for (const int32_t sessionStatus : {-1, 256, 1000}) {
        connection.setStatus("+g.a", RcsSessionStatus{sessionStatus}, 0, &status);
        EXPECT_EQ(std::exchange(status, Status::kSuccess), Status::kInvalidParameter) << sessionStatus;
    }
    // 3 messages, 3 call IDs on 2 methods each, 2 session lists, 1 feature tag and 3 statuses: 3 +
    // 6 + 2 + 1 + 3 = 15.
    EXPECT_EQ(log.count("ImsSipConnectionImpl: refused "), 15U);
    EXPECT_TRUE(nothingSent());
}

TEST_F(SipConnection, ClosesGetTheModemsOwnStatusAndSetStatusGetsNone) {
    connection.closeTransaction("call", 22, &status);
    RcsIpcMessage message = sent();
    EXPECT_EQ(commandOf<CloseTransactionCommand>(message).callId, "call");
    // The modem's 5 arrives unchanged here, whereas the answer to sendMessage() turns it into 3.
    EXPECT_EQ(afterAnswer(message, 5), Calls{"command 5 22"});

    connection.closeAllTransactions(23, &status);
    message = sent();
    EXPECT_EQ(commandOf<CloseAllTransactionsCommand>(message).modemHandle, kHandle);
    EXPECT_EQ(afterAnswer(message, 2), Calls{"command 2 23"});

    connection.setStatus("tag", RcsSessionStatus{2}, 24, &status);
    message = sent();
    EXPECT_EQ(commandOf<SetStatusCommand>(message).featureTag, "tag");
    EXPECT_EQ(commandOf<SetStatusCommand>(message).status, 2);
    EXPECT_EQ(afterAnswer(message, 0), Calls{});
}

TEST_F(SipConnection, KeepsTheSessionServiceOfItsSlotInformed) {
    connection.updateSessionContent("early", {{1, sdpWithPort(10)}}, &status);
    EXPECT_EQ(status, Status::kSuccess) << "although the slot has no session service";

    // Created only now, so that the update above finds no session service; "early" is accordingly
    // missing from what the subscriber hears.
    new ImsSessionServiceFactory(&loop);
    factoryaidlservice::ResultStatus result{};
    std::shared_ptr<connectionaidlservice::IConnectionService> sessions;
    factory->createConnectionService(kSlot, &result, &sessions);
    const auto subscriber = ndk::SharedRefBase::make<SessionClient>();
    connectionaidlservice::StatusCode subscribed{};
    sessions->subscribeForSessionUpdate(subscriber, &subscribed);

    connection.updateSessionContent("a", {}, &status);
    connection.updateSessionContent("b", {{1, sdpWithPort(10)}}, &status);
    EXPECT_TRUE(nothingSent());
    connection.closeTransaction("b", 0, &status);
    connection.closeAllTransactions(0, &status);
    loop.drain();
    // Session "a" came without content and gives no active call, yet its close is reported. "b"
    // was closed by name first, so closing all reports only "a".
    EXPECT_EQ(subscriber->calls.take(), (Calls{"active b [1: 1@192.0.2.1:10]", "closed b", "closed a"}));
}

TEST_F(SipConnection, InflatesIncomingMessagesAndDeliversFailuresEmpty) {
    // A last field of 1 marks a compressed message. Inflated text gets a NUL appended, plain text
    // does not, and data that cannot be inflated still leads to a callback, with empty text.
    const struct {
        CM_INCOMING_MESSAGE message;
        std::string delivered;
    } cases[] = {
        {{bytesOf("INVITE"), "", 0}, "INVITE"},
        {{gzipped("INVITE"), "", 1}, std::string("INVITE") + '\0'},
        {{bytesOf("no gzip"), "", 1}, ""},
        {{overlongGzip(), "", 1}, ""},
        {{{}, "", 1}, ""},
    };
    for (const auto& [message, delivered] : cases) {
        EXPECT_EQ(after(IndicationType::kIncomingMessage, message), Calls{"message " + delivered});
    }
}

TEST_F(SipConnection, ConvertsEventsAsTheModemsVersionAllows) {
    EXPECT_EQ(afterEvent({5, 1, "tag;", 3, 6}), Calls{"event 5 tag; RCS_CONNECTION_CAUSE_CODE_APP_CRASH rat 6"});
    // Event 6 falls back to 0 and cause 4 to none, while the tag and the last field are left out.
    EXPECT_EQ(afterEvent({6, 0, "tag;", 4, 7}), Calls{"event 0" + kNoCause});

    modem.deliver(with(makeResponse(kSlot, ClientCmdId::kCmVersion), std::string("5.9")));
    EXPECT_EQ(afterEvent({2, 0, "", 0, 3}), Calls{"event 2" + kNoCause});
}

TEST_F(SipConnection, TheRegisteredEventCarriesTheLatestUris) {
    using State = RegistrationState::Status;
    const RCS_IPC_CONNECTION_EVENT registered{1, 0, "", 0, 0};
    const std::string event = "event 1" + kNoCause + " 200 OK";
    EXPECT_EQ(afterEvent(registered), Calls{event});

    const auto change = [&](const RegistrationState& state) {
        return after(IndicationType::kRegistrationState, state);
    };
    EXPECT_EQ(change({State::kRegistered, 200, "", {"sip:a", "sip:b"}}), Calls{});
    EXPECT_EQ(change({State::kRegistered, 200, "", {"sip:b", "sip:a"}}), Calls{});
    // A state other than registered leaves the stored URIs alone, so "sip:c" never shows; the
    // second registration replaced the first, hence b before a.
    EXPECT_EQ(change({State{1}, 200, "", {"sip:c"}}), Calls{});
    EXPECT_EQ(afterEvent(registered), Calls{event + " sip:b sip:a"});

    EXPECT_EQ(change({State::kNotRegistered, 403, "Forbidden", {}}), Calls{"event 0 403 Forbidden"});
    // Losing the registration concerns the whole slot. Taking the call here also leaves nothing
    // for the destructor to find.
    EXPECT_EQ(bystander.calls(), Calls{"event 0 403 Forbidden"});

    SimState sim;
    sim.associatedUris = {"sip:known"};
    modem.setSim(kSlot, sim);
    // The last registration indication carried no URIs, so the ones reported to this connection
    // come from the SIM state.
    const Connection later = open(8);
    modem.deliver(with(makeIndication(kSlot, IndicationType::kConnectionEvent, 8), registered));
    EXPECT_EQ(later.calls(), Calls{event + " sip:known"});
}

TEST_F(SipConnection, WorksWithoutAListener) {
    SipConnectionInfo info;
    // Empty tags are refused from the loop, so draining it runs the refusal with no listener to
    // tell; the second connection then takes the full path.
    service->createConnection(nullptr, "", 0, &info, &status);
    loop.drain();
    service->createConnection(nullptr, "tag;", 0, &info, &status);
    modem.deliver(with(responseTo(sent()), std::string()));
    modem.deliver(with(responseTo(sent()), uint64_t{8}));
    info.connection->closeAllTransactions(0, &status);
    modem.deliver(with(responseTo(sent()), uint64_t{8}));
    modem.deliver(with(makeIndication(kSlot, IndicationType::kConnectionEvent, 8), RCS_IPC_CONNECTION_EVENT{}));
    modem.deliver(with(makeIndication(kSlot, IndicationType::kIncomingMessage, 8), CM_INCOMING_MESSAGE{}));
    service->closeConnection(info.handle, ReasonCode{}, 0, &status);
    EXPECT_EQ(closed(), std::vector<uint64_t>{8});
}

}  // namespace
