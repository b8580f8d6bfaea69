#include "android/ClockControl.h"
#include "optionsservice/ImsOptionsManager.h"
#include "optionsservice/ImsOptionsServiceImpl.h"
#include "support/CapabilityFixture.h"

namespace {

using rcsuceaidlservice::IOptionsService;
using rcsuceaidlservice::UceStatusCode;

constexpr const char* kIsBot = "+g.gsma.rcs.isbot";
const PeerCapabilities kBot{0x20000000, {1, 2, {'x', 0}}, "v=0", ""};

class SlotOptions : public CapabilityFixture {
protected:
    SlotOptions() {
        loop.drain();
        EXPECT_EQ(client->calls.take(), Calls{"onServiceStatus 0"});
        EXPECT_EQ(modem.takeOptionsClientNotices(), (Notices{{1, 1}}));
    }

    std::shared_ptr<IOptionsService> create(int32_t slot, const std::shared_ptr<clients::SlotOptions>& listener) {
        factoryaidlservice::ResultStatus result{};
        std::shared_ptr<IOptionsService> created;
        factory->createOptionsService(slot, listener, &result, &created);
        return created;
    }

    RcsIpcMessage query(const std::string& uri, int64_t userData) {
        service->getContactCapability(uri, {kIsBot}, userData, &status);
        EXPECT_EQ(status, UceStatusCode::kAccepted);
        return takeRequest(ClientCmdId::kSetMyCdInfo, userData);
    }

    std::string queriedUri(int64_t userData) {
        return takeCommand<ContactQueryCommand>(ClientCmdId::kRequestContactCdInfo, userData).uris.at(0);
    }

    ImsOptionsManager* const manager = new ImsOptionsManager("createOptionsService", &loop, modem.proxy());
    const std::shared_ptr<clients::SlotOptions> client = make<clients::SlotOptions>();
    std::shared_ptr<IOptionsService> service = create(1, client);
    UceStatusCode status{};
};

TEST_F(SlotOptions, QueriesAContactOnceItsOwnCapabilitiesAreSet) {
    const RcsIpcMessage first = query(kBob, 7);
    EXPECT_EQ(first.record<RCS_IPC_CDINFO>()->capabilityMask, 0x20000000U);
    modem.deliver(responseTo(first));
    const RcsIpcMessage second = takeRequest(ClientCmdId::kRequestContactCdInfo, 7);
    EXPECT_EQ(second.record<ContactQueryCommand>()->uris.at(0), kBob);

    modem.deliver(responseTo(second));
    const UCE_IND_CDSTATUSUPATE result{kBob, 200, "OK", "why", kBot};
    modem.deliver(with(indicationFor(second, IndicationType::kCdStatusUpdate), result));
    // The query has had its one result.
    modem.deliver(with(indicationFor(second, IndicationType::kCdStatusUpdate), result));
    EXPECT_EQ(client->calls.take(),
              (Calls{"onCmdStatus 7 -1", "onSipResponseReceived 7 200 [OK] [why] [+g.gsma.rcs.isbot]"}));

    reportVersion("4.9");
    modem.deliver(responseTo(query(kBob, 8)));
    const RcsIpcMessage third = takeRequest(ClientCmdId::kRequestContactCdInfo, 8);
    modem.deliver(with(indicationFor(third, IndicationType::kCdStatusUpdate), result));
    EXPECT_EQ(client->calls.take(), (Calls{"onSipResponseReceived 8 200 [OK] [] [+g.gsma.rcs.isbot]"}));
}

// A client holds its service, and may ask, before the service has started to hear the modem, which answers at once.
TEST_F(SlotOptions, QueriesAContactAskedForBeforeTheServiceStarted) {
    const auto early = make<clients::SlotOptions>();
    const auto second = create(1, early);
    second->getContactCapability(kBob, {kIsBot}, 8, &status);
    for (const RcsIpcMessage& request : modem.takeRequests()) {
        modem.deliver(responseTo(request));
    }
    loop.drain();
    EXPECT_EQ(early->calls.take(), Calls{"onServiceStatus 0"});
    modem.deliver(responseTo(takeRequest(ClientCmdId::kSetMyCdInfo, 8)));
    EXPECT_EQ(queriedUri(8), kBob);
}

TEST_F(SlotOptions, KeepsTheLatestUriOfEachUserData) {
    const RcsIpcMessage first = query("tel:+15550001", 1);
    const RcsIpcMessage second = query("tel:+15550002", 2);
    const RcsIpcMessage third = query("tel:+15550003", 1);
    modem.deliver(responseTo(second));
    EXPECT_EQ(queriedUri(2), "tel:+15550002");
    modem.deliver(responseTo(first));
    EXPECT_EQ(queriedUri(1), "tel:+15550003");
    // The query whose uri the first took is still this client's: it hears of its failure.
    modem.deliver(responseTo(third, 14));
    EXPECT_EQ(client->calls.take(), Calls{"onCmdStatus 1 10"});
}

// The uri of a query whose first request is never answered is not kept once the request's wait has ended, whatever
// user data each query has: the uris kept stay within the least number that the service looks over.
TEST_F(SlotOptions, ForgetsTheUriOfAQueryWhoseWaitHasEnded) {
    auto& options = static_cast<ImsOptionsServiceImpl&>(*service);
    for (int64_t userData = 1; userData <= 1000; ++userData) {
        query(kBob, userData);
        clockcontrol::advance(uce::ModemClient::kAnswerWaitMillis);
    }
    EXPECT_LE(options.pendingQueries(), 64U);
}

// An answer that the service has acted on already, or that no request of it asked for, sends nothing more.
TEST_F(SlotOptions, ContinuesAQueryOnlyOnTheFirstAnswerToItsOwnRequest) {
    const RcsIpcMessage first = query(kBob, 7);
    modem.deliver(responseTo(first));
    const RcsIpcMessage continued = takeRequest(ClientCmdId::kRequestContactCdInfo, 7);
    modem.deliver(responseTo(first));
    RcsIpcMessage unasked = first;
    unasked.setRequestId(0);
    modem.deliver(responseTo(unasked));
    EXPECT_TRUE(modem.takeRequests().empty());

    modem.deliver(responseTo(continued));
    modem.deliver(with(indicationFor(continued, IndicationType::kCdStatusUpdate), UCE_IND_CDSTATUSUPATE{kBob, 200}));
    EXPECT_EQ(client->calls.take(), (Calls{"onCmdStatus 7 -1", "onSipResponseReceived 7 200 [] []"}));
    EXPECT_EQ(static_cast<ImsOptionsServiceImpl&>(*service).openRequests(), 0U) << "ended queries";
}

TEST_F(SlotOptions, EndsAQueryThatTheModemRefusesAndAllowsARetryFromTheCallback) {
    const RcsIpcMessage refused = query(kBob, 7);
    client->onCall = [&](const std::string&) { service->getContactCapability("tel:+15550001", {}, 7, &status); };
    modem.deliver(responseTo(refused, 14));
    EXPECT_EQ(client->calls.take(), Calls{"onCmdStatus 7 10"});
    modem.deliver(responseTo(takeRequest(ClientCmdId::kSetMyCdInfo, 7)));
    EXPECT_EQ(queriedUri(7), "tel:+15550001");
}

TEST_F(SlotOptions, ConvertsTheModemsStatus) {
    const int expected[] = {-1, 1, 0, 0, 0, 2, 3, 4, 5, 6, 7, 8, 9, 0, 10, 0};
    for (uint16_t modemStatus = 0; modemStatus < std::size(expected); ++modemStatus) {
        modem.deliver(makeResponse(1, ClientCmdId::kRequestContactCdInfo, modemStatus, 7));
        EXPECT_EQ(client->calls.take(), Calls{clients::line("onCmdStatus", 7, expected[modemStatus])});
    }
}

TEST_F(SlotOptions, AnswersAnIncomingRequestAsTheClientSays) {
    indicate(IndicationType::kIncomingOptions, UCE_IND_INCOMINGOPTIONS{kBob, 70000, kBot});
    EXPECT_EQ(client->calls.take(), Calls{"onIncomingOptions [sip:bob@example.com] [+g.gsma.rcs.isbot] 70000"});

    service->respondToIncomingOptions(70000, {486, "Busy Here", ""}, {"video"}, 1, &status);
    const auto sent = takeCommand<OptionsAnswerCommand>(ClientCmdId::kIncomingOptionResponse);
    EXPECT_EQ(sent.transactionId, 70000U);
    EXPECT_EQ(sent.sipCode, 486);
    EXPECT_EQ(sent.reasonPhrase, "Busy Here");
    EXPECT_EQ(sent.reasonHeader, "");
    EXPECT_EQ(sent.capabilityMask, 0x400U);
    EXPECT_TRUE(sent.contactBlocked);
}

TEST_F(SlotOptions, RefusesAnAnswerTooLongForTheModem) {
    for (const auto& response : {rcsuceaidlservice::SipResponse{200, kTooLong, ""}, {200, "", kTooLong}}) {
        service->respondToIncomingOptions(1, response, {}, 0, &status);
        EXPECT_EQ(status, UceStatusCode::kFailure);
    }
    EXPECT_TRUE(modem.takeRequests().empty());
}

TEST_F(SlotOptions, RefusesWhatASipMessageCannotCarry) {
    using namespace std::string_literals;
    const std::string injected = "sip:a@b.c\r\nVia: evil\r\n\r\nINVITE sip:x@y.z SIP/2.0";
    for (const std::string& uri : {injected, "sip:a@b.c\0x"s, std::string(1 << 24, 'a')}) {
        service->getContactCapability(uri, {kIsBot}, 7, &status);
        EXPECT_EQ(status, UceStatusCode::kFailure);
    }
    // Each unknown tag would write a line.
    log.clear();
    service->getContactCapability(kBob, std::vector<std::string>(100000, "+g.unknown"), 7, &status);
    EXPECT_EQ(status, UceStatusCode::kFailure);
    EXPECT_EQ(log.lines().size(), 2U);

    const rcsuceaidlservice::SipResponse responses[] = {{0, "", ""},
                                                        {99, "", ""},
                                                        {700, "", ""},
                                                        {65535, "", ""},
                                                        {486, "Busy\r\nVia: evil", ""},
                                                        {486, "", "SIP;cause=1\r\n"},
                                                        {486, "Busy\0"s, ""}};
    for (const auto& response : responses) {
        service->respondToIncomingOptions(1, response, {}, 0, &status);
        EXPECT_EQ(status, UceStatusCode::kFailure) << response.code;
    }
    service->respondToIncomingOptions(1, {200, "OK", ""}, {"+g.a\r\n"}, 0, &status);
    EXPECT_EQ(status, UceStatusCode::kFailure);
    EXPECT_EQ(log.count("ImsImsOptionsServiceImpl: refused "), 9U);
    EXPECT_TRUE(modem.takeRequests().empty());
}

TEST_F(SlotOptions, ReportsAvailabilityAndIgnoresNoise) {
    sendNoise(static_cast<ImsOptionsServiceImpl&>(*service),
              {IndicationType::kServiceAvailable, IndicationType::kCdStatusUpdate, IndicationType::kIncomingOptions,
               IndicationType::kUnpublishSent});
    for (const uint32_t availability : {1, 2, 0}) {
        reportAvailability(availability);
    }
    EXPECT_EQ(client->calls.take(), (Calls{"onServiceStatus 1", "onServiceStatus 0"}));

    modem.setSim(2, {kIccId2, true, true, false, 0, {}});
    create(2, client);
    loop.drain();
    EXPECT_EQ(client->calls.take(), Calls{"onServiceStatus 1"});
}

TEST_F(SlotOptions, AClosedServiceHearsNoMoreAndLivesAsLongAsItsClientHoldsIt) {
    const std::weak_ptr<IOptionsService> closed = service;
    service->closeService(&status);
    loop.drain();
    EXPECT_EQ(status, UceStatusCode::kAccepted);
    EXPECT_EQ(modem.takeOptionsClientNotices(), (Notices{{1, 0}}));
    EXPECT_FALSE(closed.expired());

    reportAvailability(1);
    EXPECT_EQ(client->calls.take(), Calls{});
    service.reset();
    EXPECT_TRUE(closed.expired());
}

TEST_F(SlotOptions, ADeathRemovesOnlyTheServiceOfTheClientThatDied) {
    const std::weak_ptr<IOptionsService> first = std::exchange(service, nullptr);
    const auto successor = make<clients::SlotOptions>();
    binder::kill(*client);  // its notice races with the next call
    std::shared_ptr<IOptionsService> held = create(1, successor);
    const std::weak_ptr<IOptionsService> second = held;
    binder::waitForDeathNotices();
    loop.drain();
    EXPECT_TRUE(first.expired());
    EXPECT_FALSE(second.expired());
    // The slot was without a client only if the death came first.
    const Notices heard = modem.takeOptionsClientNotices();
    EXPECT_TRUE(heard.empty() || heard == (Notices{{1, 0}, {1, 1}}));

    kill(*successor);
    held.reset();
    EXPECT_TRUE(second.expired());
    EXPECT_EQ(modem.takeOptionsClientNotices(), (Notices{{1, 0}}));
}

TEST_F(SlotOptions, SurvivesAMissingListenerAndAnInvalidSlot) {
    const auto stray = manager->createInstance({nullptr, 3});
    manager->removeService(3);
    loop.drain();
    modem.deliver(makeResponse(3, ClientCmdId::kRequestContactCdInfo));
    indicate(IndicationType::kServiceAvailable, UCE_IND_SERVICEAVAILABLE{}, 3);
    EXPECT_EQ(log.count("Invalid slotId param"), 3U);
}

}  // namespace
