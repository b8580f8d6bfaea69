#include "CmFixture.h"
#include "support/Gzip.h"

namespace {

using namespace std::string_literals;
using Type = RCS_IPC_GET_CONFIGURATION_COPY::Type;

class CmDispatch : public CmFixture {
protected:
    // What both services were told, which must be the same.
    Lines toldToBoth() {
        const Lines calls = first->calls.take();
        EXPECT_EQ(second->calls.take(), calls);
        return calls;
    }

    // Sends `record` as an answer with user data 1, then as an indication with 2.
    template <typename Record>
    void reportConfiguration(Type type, const Record& record) {
        const RCS_IPC_GET_CONFIGURATION_COPY announced{type};
        modem.deliver(with(with(makeResponse(1, ClientCmdId::kGetConfiguration, kModemSuccess, 1), announced), record));
        modem.deliver(with(with(makeIndication(1, IndicationType::kConfigurationChange, 2), announced), record));
    }

    void reportStatus(IndicationType type, eInstanceID2 instance, unsigned char value) {
        RcsIpcIndication indication = makeIndication(instance, type);
        indication.setBufferData({value});
        modem.deliver(indication);
    }

    const std::shared_ptr<CmServiceClient> first = open(kIccId1);
    const std::shared_ptr<CmServiceClient> second = open(kIccId2);
};

TEST_F(CmDispatch, GivesATriggersAnswerToItsServiceAndAcsReportsToEveryService) {
    // The answers come in another order than the triggers went, and an answer to no trigger of ours reaches nobody.
    manager->triggerRegistration(first->handle, 1, &status);
    const RcsIpcMessage registration = onlyRequest();
    manager->triggerDeRegistration(second->handle, 1, &status);
    const RcsIpcMessage deregistration = onlyRequest();
    manager->methodResponse(first->handle, {{{3001, "x"}}}, 3, &status);
    const RcsIpcMessage restoration = onlyRequest();
    manager->triggerACSRequest(second->handle, AutoconfigTriggerReason{1}, 4, &status);
    const RcsIpcMessage acs = onlyRequest();
    modem.deliver(responseTo(deregistration, 0));
    modem.deliver(responseTo(registration, 17));
    modem.deliver(responseTo(acs, 30));
    modem.deliver(responseTo(restoration, 1));
    modem.deliver(makeResponse(1, ClientCmdId::kTriggerRegistration, 0, 1));
    EXPECT_EQ(first->calls.take(), (Lines{"onCommandStatus 5 for 1", "onCommandStatus 1 for 3"}));
    EXPECT_EQ(second->calls.take(), (Lines{"onCommandStatus 0 for 1", "onCommandStatus 13 for 4"}));

    modem.deliver(with(makeIndication(1, IndicationType::kAcsConnectionStatus, 5), RCS_IPC_ACS_CONNECTION_STATUS{3}));
    modem.deliver(with(makeIndication(1, IndicationType::kAcsError), CM_ACS_ERROR_RESPONSE{403, "Forbidden"}));
    EXPECT_EQ(toldToBoth(), (Lines{"onAcsConnectionStatusChange 3 for 5", "onAcsErrorResponse 403 Forbidden"}));
}

TEST_F(CmDispatch, FillsOnlyThePartOfTheConfigurationThatIsAnnounced) {
    const auto twice = [](const std::string& config) {
        return Lines{"onConfigurationChange " + config + " for 1", "onConfigurationChange " + config + " for 2"};
    };
    reportConfiguration(Type::kUser, RCS_IPC_USER_CONFIG_COPY{});
    EXPECT_EQ(toldToBoth(), twice("14 0 ''"));
    reportConfiguration(Type::kDevice, RCS_IPC_DEVICE_CONFIG_COPY{});
    EXPECT_EQ(toldToBoth(), twice("0 21 ''"));
    for (const Type type : {Type::kAutoConfig, Type{3}}) {
        reportConfiguration(type, RCS_IPC_USER_CONFIG_COPY{});
        EXPECT_EQ(toldToBoth(), twice("0 0 ''"));
    }
    for (const Type type : {Type::kUser, Type::kDevice}) {
        reportConfiguration(type, AutoConfigDocument{});
        EXPECT_EQ(toldToBoth(), Lines{});
    }
}

TEST_F(CmDispatch, ReadsTheAutoConfigurationDocumentWithinItsBytes) {
    std::string large;
    for (int i = 0; large.size() < 70000; ++i) {
        large += "<parm value='" + std::to_string(i) + "'/>";
    }
    const struct {
        AutoConfigDocument document;
        std::string answered;
        std::string indicated;
    } cases[] = {
        {{0, 3, bytesOf("<a/><b/>")}, "<a/><b/>", "<a/"},
        {{0, 999, bytesOf("<a/>")}, "<a/>", "<a/>"},
        {{0, 9, bytesOf("<a/>\0<b/>"s)}, "<a/>", "<a/>"},
        {{0, 9, {}}, "", ""},
        {{1, 0, gzipped("<a/>\0<b/>"s)}, "<a/>\0<b/>"s, "<a/>\0<b/>"s},
        {{1, 0, gzipped(large)}, large, large},
        {{1, 4, bytesOf("<a/>")}, "", ""},
        {{1, 4, {}}, "", ""},
        {{1, 0, overlongGzip()}, "", ""},
    };
    for (const auto& [document, answered, indicated] : cases) {
        reportConfiguration(Type::kAutoConfig, document);
        EXPECT_EQ(toldToBoth(), (Lines{"onConfigurationChange 0 0 '" + answered + "' for 1",
                                       "onConfigurationChange 0 0 '" + indicated + "' for 2"}));
    }
}

TEST_F(CmDispatch, GivesAnInstancesStatusToItsOwnServices) {
    reportStatus(IndicationType::kInstanceStatus, 1, 1);
    reportStatus(IndicationType::kInstanceStatus, 2, 0);
    EXPECT_EQ(first->calls.take(), Lines{"onStatusChange 2"});
    EXPECT_EQ(second->calls.take(), Lines{"onStatusChange 6"});
}

TEST_F(CmDispatch, ALostLinkClosesEveryConnectionAndKeepsTheServices) {
    const OpenConnection closedByClient = connect(*first, 5);
    connect(*first, 6);
    connect(*second, 7);
    reportStatus(IndicationType::kLinkLocalStatus, 0, 1);
    EXPECT_EQ(toldToBoth(), Lines{});

    first->onCall = [&](const std::string&) {
        manager->closeConnection(first->handle, closedByClient.connectionHandle, &status);
    };
    reportStatus(IndicationType::kLinkLocalStatus, 0, 0);
    EXPECT_EQ(toldToBoth(), Lines{"onStatusChange 6"});
    Handles closed = closedHandles();
    std::sort(closed.begin(), closed.end());
    EXPECT_EQ(closed, (Handles{5, 6, 7}));
    EXPECT_TRUE(isOpen(*first) && isOpen(*second));
}

// A restarted modem may give an old number to a connection made on hearing of the loss, so the old numbers' closes
// reach it first, those of every service before any listener hears of the loss.
TEST_F(CmDispatch, ALostLinkClosesTheOldModemHandlesBeforeAListenerCreatesAConnection) {
    connect(*first, 5);
    connect(*second, 7);
    OpenConnection later;
    first->onCall = [&](const std::string& call) {
        if (call == "onStatusChange 6") {
            manager->createConnection(first->handle, later.client, "tag", &later);
        }
    };
    reportStatus(IndicationType::kLinkLocalStatus, 0, 0);
    first->onCall = nullptr;
    std::vector<ClientCmdId> order;
    for (const RcsIpcMessage& request : modem.takeRequests()) {
        order.push_back(request.getClientCmdId());
    }
    EXPECT_EQ(order, (std::vector{ClientCmdId::kCloseConnection, ClientCmdId::kCloseConnection,
                                  ClientCmdId::kCreateConnection}));
    EXPECT_NE(later.connection, nullptr);
}

// A loss of the link that comes while a client's close of its service waits for the loop, or just before the close:
// each modem connection is closed once.
TEST_F(CmDispatch, ALostLinkAndAServicesCloseCloseEachModemConnectionOnce) {
    for (const bool closeFirst : {true, false}) {
        const auto closing = open();
        connect(*closing, 5);
        connect(*second, 7);
        if (closeFirst) {
            manager->closeService(closing->handle, &status);
        }
        reportStatus(IndicationType::kLinkLocalStatus, 0, 0);
        if (!closeFirst) {
            manager->closeService(closing->handle, &status);
        }
        loop.drain();
        Handles closed = closedHandles();
        std::sort(closed.begin(), closed.end());
        EXPECT_EQ(closed, (Handles{5, 7})) << closeFirst;
    }
}

TEST_F(CmDispatch, IgnoresMessagesWithoutTheirPayload) {
    const OpenConnection pending = connect(*first, 0);
    for (const int id : {16, 17, 18, 22, 23, 24, 25, 28}) {
        modem.deliver(makeResponse(1, static_cast<ClientCmdId>(id), kModemSuccess, pending.connectionHandle));
    }
    for (int type = 0; type <= 17; ++type) {
        modem.deliver(makeIndication(1, static_cast<IndicationType>(type)));
    }
    manager->NotifyIpcResponse(nullptr);
    manager->NotifyIpcIndication(nullptr);
    manager->handleEvent(std::make_shared<ImsEvent>("another"));
    EXPECT_EQ(toldToBoth(), Lines{});
    EXPECT_EQ(pending.client->calls.take(), Lines{});
    EXPECT_TRUE(modem.takeRequests().empty());
}

TEST_F(CmDispatch, OutlivesACallbackThatDropsTheLastReference) {
    first->onCall = [&](const std::string&) { manager.reset(); };
    modem.deliver(with(makeIndication(1, IndicationType::kAcsConnectionStatus), RCS_IPC_ACS_CONNECTION_STATUS{3}));
    EXPECT_EQ(toldToBoth(), Lines{"onAcsConnectionStatusChange 3 for 0"});
    EXPECT_EQ(log.count("dtor deleting listener"), 2U);
    EXPECT_EQ(modem.listenerCount(), 0U);
}

}  // namespace
