/*
 * Follows a transport service from its client's calls to the modem's answers and back. Connections
 * are verified, created and closed, registration commands are answered, and indications about
 * configuration or the modem's state are passed on. Refusals come in two ways: bad input is
 * reported in the status of the call itself, while tags that cannot be served give a successful
 * call and a later callback. Tests of the second kind must therefore drain the loop or deliver the
 * modem's answer before they look at the client's calls.
 */
#include <map>
#include <set>

#include "SipTransportFixture.h"
#include "imsframework/ModemValues.h"

using namespace rcssipaidlservice;

namespace {

using SipTransport = SipTransportFixture;

TEST_F(SipTransport, OpensAConnectionWithTheTagsThatTheModemAccepts) {
    const Connection created = request("tagA;tagB;");
    EXPECT_EQ(status, Status::kSuccess);
    const RcsIpcMessage verification = sent();
    EXPECT_EQ(commandOf<VerifyFeatureTagsCommand>(verification).featureTags, "tagA;tagB;");

    modem.deliver(with(responseTo(verification), std::string("tagA;")));
    const RcsIpcMessage creation = sent();
    // The modem's answer names the refused tags, so "tagA;tagB;" without "tagA;" leaves "tagB;" to
    // create.
    EXPECT_EQ(commandOf<CreateConnectionCommand>(creation).featureTags, "tagB;");
    // The refused tag is not reported yet; it comes along with the outcome of the creation.
    EXPECT_EQ(created.calls(), Calls{});

    modem.deliver(with(responseTo(creation), uint64_t{7}));
    EXPECT_EQ(created.calls(), Calls{"created 0 {tagA; 100}"});

    service->closeConnection(created.handle, ReasonCode{5}, 0, &status);
    EXPECT_EQ(status, Status::kSuccess);
    EXPECT_EQ(closed(), std::vector<uint64_t>{7});
    // The 5 is the reason given to closeConnection(), handed back to the connection's client.
    EXPECT_EQ(created.calls(), Calls{"destroyed 0 5"});

    service->closeConnection(created.handle, ReasonCode{5}, 0, &status);
    // The first close gave up the handle, so a repeated one finds nothing and sends nothing.
    EXPECT_EQ(status, Status::kFailure);
    EXPECT_TRUE(nothingSent());
}

TEST_F(SipTransport, ReportsWhatTheModemRefuses) {
    const Connection allRefused = request("tagA;");
    modem.deliver(with(responseTo(sent()), std::string("tagA;")));
    EXPECT_EQ(allRefused.calls(), Calls{"created 1 {tagA; 100}"});
    // With no tag left there is no creation to ask for, and the refusal is reported straight after
    // the verification.
    EXPECT_TRUE(nothingSent());

    const Connection failed = request("tagA;tagB;");
    modem.deliver(with(responseTo(sent()), std::string("tagA;")));
    modem.deliver(with(responseTo(sent(), 2), uint64_t{0}));
    // When the creation fails, tagB counts as refused as well although it passed the verification,
    // and the list keeps the order of the request.
    EXPECT_EQ(failed.calls(), Calls{"created 1 {tagA;tagB; 100}"});
}

TEST_F(SipTransport, RefusesFromTheLoopAndKeepsTheConnectionUntilItIsClosed) {
    const Connection empty = request("");
    // Changed after the first request, so that the two are refused for different reasons: 204 for
    // the empty list, 202 for tags that the modem does not support.
    modem.setSupportedServices(kSupportsCapabilityExchange);
    const Connection unsupported = request("tagA;");
    EXPECT_EQ(status, Status::kSuccess);
    // The refusal may not arrive before createConnection() has returned, so nothing is heard until
    // the loop runs.
    EXPECT_EQ(empty.calls(), Calls{});
    loop.drain();
    EXPECT_EQ(empty.calls(), Calls{"created 3 { 204}"});
    EXPECT_EQ(unsupported.calls(), Calls{"created 1 {tagA; 202}"});
    EXPECT_TRUE(nothingSent());

    // The modem never made them, so there is nothing of its own to close.
    service->clearSipTransportService(&status);
    EXPECT_TRUE(nothingSent());
    // A refused connection still exists for its client, which is why clearing reports it
    // destroyed; the second clear finds none.
    EXPECT_EQ(empty.calls(), Calls{"destroyed 0 0"});
    service->clearSipTransportService(&status);
    EXPECT_TRUE(nothingSent());
}

TEST_F(SipTransport, RefusesAConnectionWhileEveryHandleIsTaken) {
    std::set<int64_t> handles;
    for (int i = 0; i < 256; ++i) {
        handles.insert(request("tag;").handle);
    }
    // A set drops duplicates, so 256 entries prove that no handle was given out twice.
    EXPECT_EQ(handles.size(), 256u);
    std::map<int64_t, RcsIpcMessage> verificationOf;  // by the handle in the low half of its userData
    for (RcsIpcMessage& verification : modem.takeRequests()) {
        verificationOf[clientUserData(verification.getUserData())] = std::move(verification);
    }

    const Connection refused = request("tag;");
    EXPECT_EQ(status, Status::kFailure);
    EXPECT_EQ(refused.connection, nullptr);
    // Handle 0 stands for no connection, and the checks below rely on it.
    EXPECT_EQ(refused.handle, 0);
    EXPECT_TRUE(nothingSent());

    // A handle that an answer still on its way names is free once that answer has come.
    // An answer that names the handle but not that request frees nothing.
    service->closeConnection(*handles.rbegin(), ReasonCode{}, 0, &status);
    EXPECT_EQ(request("tag;").handle, 0);
    modem.deliver(
        with(makeResponse(kSlot, ClientCmdId::kVerifyFeatureTags, kModemSuccess, *handles.rbegin()), std::string()));
    EXPECT_EQ(request("tag;").handle, 0);
    // Stops the test if the entry is missing, as operator[] below would quietly insert an empty
    // message.
    ASSERT_TRUE(verificationOf.contains(*handles.rbegin()));
    modem.deliver(with(responseTo(verificationOf[*handles.rbegin()]), std::string()));
    EXPECT_EQ(request("tag;").handle, *handles.rbegin());
}

TEST_F(SipTransport, AnswersTriggersAndTellsConnectionsOfARegistration) {
    const Connection first = open(7);
    const Connection second = open(8);

    // A negative number shows that the sign survives the way to the modem and back.
    service->triggerRegistration(-11, &status);
    const RcsIpcMessage registration = sent();
    modem.deliver(responseTo(registration));
    // Answers the same request again, now with a failure: the client hears it, but the connections
    // get no second event.
    modem.deliver(responseTo(registration, 1));
    service->triggerDeRegistration(12, &status);
    const RcsIpcMessage deregistration = sent();
    EXPECT_EQ(deregistration.getClientCmdId(), ClientCmdId::kTriggerDeregistration);
    // The modem's codes are translated: 0 stays 0, 5 becomes 3, and 2, 3, 4 and 6 all become 4.
    for (const uint16_t modemStatus : {0, 2, 3, 4, 5, 6}) {
        modem.deliver(responseTo(deregistration, modemStatus));
    }

    EXPECT_EQ(client->calls.take(), (Calls{"command 0 -11", "command 1 -11", "command 0 12", "command 4 12",
                                           "command 4 12", "command 4 12", "command 3 12", "command 4 12"}));
    EXPECT_EQ(first.calls(), Calls{"event 7"});
    // One event each, from the successful registration; neither its failure nor the deregistration
    // adds another.
    EXPECT_EQ(second.calls(), Calls{"event 7"});
}

TEST_F(SipTransport, RestorationNeedsPairsAndANumericCode) {
    service->triggerRegRestoration({{{3001, "reason"}, {3002, "403"}}}, 9, &status);
    EXPECT_EQ(status, Status::kSuccess);
    const RcsIpcMessage restoration = sent();
    EXPECT_EQ(commandOf<RegRestorationCommand>(restoration).text, "reason");
    EXPECT_EQ(commandOf<RegRestorationCommand>(restoration).code, 403);
    modem.deliver(responseTo(restoration));
    EXPECT_EQ(client->calls.take(), Calls{"command 0 9"});

    // An empty list and a code that is no number both fail the call itself, so no command reaches
    // the client.
    for (const RegRestorationData& bad : {RegRestorationData{}, RegRestorationData{{{3002, "abc"}}}}) {
        service->triggerRegRestoration(bad, 9, &status);
        EXPECT_EQ(status, Status::kFailure);
        EXPECT_TRUE(nothingSent());
    }
}

TEST_F(SipTransport, RefusesTextsThatTheModemCannotCarryAtOnce) {
    using namespace std::string_literals;
    std::string manyTags;
    for (int i = 0; i < 101; ++i) {
        manyTags += "+g.t" + std::to_string(i) + ";";
    }
    std::string hugeList;
    for (int i = 0; i < 100000; ++i) {
        hugeList += "t;";
    }
    // Cleared so that the counts below cover only the refusals that follow.
    log.clear();
    for (const std::string& tags :
         {"tagA;\r\nVia: evil;"s, "\0tagA;"s, "tagA;\0tagB;"s, std::string(8193, 't'), manyTags, hugeList}) {
        // None of these reaches the loop: the call itself says invalid, and neither a connection
        // nor a handle comes back.
        const Connection refused = request(tags);
        EXPECT_EQ(std::exchange(status, Status::kSuccess), Status::kInvalidParameter);
        EXPECT_EQ(refused.connection, nullptr);
        EXPECT_EQ(refused.handle, 0);
    }
    const RegRestorationData restorations[] = {{{{3001, "reason\r\nVia: evil"}}},
                                               {{{3002, "403"}, {3001, "x\0"s}}},
                                               {std::vector<KeyValuePairStringType>(33, {3002, "403"})}};
    for (const RegRestorationData& restoration : restorations) {
        service->triggerRegRestoration(restoration, 9, &status);
        EXPECT_EQ(std::exchange(status, Status::kSuccess), Status::kInvalidParameter);
    }
    loop.drain();
    EXPECT_TRUE(nothingSent());
    // A line for each refusal beside that of each call, and none for each tag.
    EXPECT_EQ(log.count("ImsSipTransportServiceImpl: refused "), 9U);
    EXPECT_EQ(log.lines().size(), 18U);

    // Cutting off the first of the 101 tags leaves 100, which are accepted. "+g.t0;" has 6
    // characters, hence the 6 subtracted below.
    const Connection kept = request(manyTags.substr(manyTags.find(';') + 1));
    EXPECT_EQ(status, Status::kSuccess);
    EXPECT_EQ(commandOf<VerifyFeatureTagsCommand>(sent()).featureTags.size(), manyTags.size() - 6);
}

TEST_F(SipTransport, PassesOnUserAndDeviceConfigurationOnly) {
    using Type = RCS_IPC_GET_CONFIGURATION_COPY::Type;
    RCS_IPC_USER_CONFIG_COPY user;
    user.key1001 = 5;
    RCS_IPC_DEVICE_CONFIG_COPY device;
    device.key2001 = 255;
    // The type alone decides what is passed on: both records are attached each time, the user type
    // picks the first, the device type the second, and kAutoConfig neither. An indication without
    // the record gives no call.
    for (const Type type : {Type::kUser, Type::kDevice, Type::kAutoConfig}) {
        const auto withoutRecord =
            with(makeIndication(kSlot, IndicationType::kConfigurationChange), RCS_IPC_GET_CONFIGURATION_COPY{type});
        modem.deliver(withoutRecord);
        modem.deliver(with(with(withoutRecord, user), device));
    }
    EXPECT_EQ(client->calls.take(), (Calls{"config [14 1001=5] [0]", "config [0] [19 2001=255]"}));
}

TEST_F(SipTransport, ReportsTheComingAndGoingOfTheModem) {
    const Connection opened = open(7);
    const struct {
        IndicationType type;
        eInstanceID2 instance;
        std::vector<unsigned char> payload;
        Calls toService;
        Calls toConnection;
    } cases[] = {
        {IndicationType::kLinkLocalStatus, 2, {0}, {"status 1"}, {"destroyed 0 0"}},
        {IndicationType::kLinkLocalStatus, kSlot, {1}, {}, {}},
        {IndicationType::kInstanceStatus, kSlot, {0}, {"status 1"}, {}},
        {IndicationType::kInstanceStatus, kSlot, {1}, {}, {}},
        {IndicationType::kInstanceStatus, 2, {0}, {}, {}},
        {IndicationType::kCardReady, kSlot, {}, {"status 0"}, {}},
    };
    // Link status for instance 2 still reaches the service on slot 1 and ends its connection,
    // whereas instance status counts only for the service's own slot.
    for (const auto& [type, instance, payload, toService, toConnection] : cases) {
        RcsIpcIndication indication = makeIndication(instance, type);
        indication.setBufferData(payload);
        modem.deliver(indication);
        EXPECT_EQ(client->calls.take(), toService) << static_cast<int>(type);
        EXPECT_EQ(opened.calls(), toConnection) << static_cast<int>(type);
    }
    // Nothing is closed at the modem when the link goes down, but the client's handle stays valid
    // until it closes it, as the next call shows.
    EXPECT_TRUE(nothingSent());
    service->closeConnection(opened.handle, ReasonCode{}, 0, &status);
    EXPECT_EQ(status, Status::kSuccess);
}

TEST_F(SipTransport, DropsMessagesThatAreUndecodableOrForNobody) {
    using enum ClientCmdId;
    using enum IndicationType;
    const Connection opened = open(7);
    // Each command is answered three ways: without content for the right handle, with content for
    // the unknown handle 99, and with content for the right handle but from instance 2.
    for (const auto id : {kVerifyFeatureTags, kCreateConnection, kSendMessage, kCloseTransaction, kCmVersion}) {
        modem.deliver(makeResponse(kSlot, id, 0, opened.handle));
        // Carries both a number and a text, so that it can be decoded whichever of the two the
        // command expects, and is dropped for its handle alone.
        modem.deliver(with(with(makeResponse(kSlot, id, 0, 99), uint64_t{99}), std::string()));
        modem.deliver(with(with(makeResponse(2, id, 0, opened.handle), uint64_t{7}), std::string()));
    }
    for (const auto type : {kConfigurationChange, kConnectionEvent, kIncomingMessage, kLinkLocalStatus, kInstanceStatus,
                            kRegistrationState}) {
        // Has the right handle but no record, while the one after it has records and a handle that
        // nobody owns.
        modem.deliver(makeIndication(kSlot, type, 7));
        modem.deliver(with(with(makeIndication(kSlot, type, 99), CM_INCOMING_MESSAGE{}), RCS_IPC_CONNECTION_EVENT{}));
    }
    EXPECT_EQ(opened.calls(), Calls{});
    EXPECT_EQ(client->calls.take(), Calls{});
    EXPECT_TRUE(nothingSent());
    EXPECT_TRUE(log.contains("RCS_CLIENT_CMD_CREATECONNECTION Failed"));
}

}  // namespace
