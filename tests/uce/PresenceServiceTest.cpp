#include "support/CapabilityFixture.h"
#include "uce/PresenceServiceImpl.h"

namespace {

using uceaidlservice::UceStatusCode;
using Texts = std::vector<std::string>;
using namespace std::string_literals;

class SimPresence : public CapabilityFixture {
protected:
    SimPresence() {
        service->addListener(0, client, 5, &status);
        loop.drain();
        EXPECT_EQ(client->calls.take(), Calls{"onServiceAvailable 0"});
    }

    UceStatusCode publish(const uceaidlservice::PresenceCapabilityInfo& info) {
        service->publishCapability(0, info, 3, &status);
        return status.status;
    }

    UceStatusCode setTag(const std::string& tag, const uceaidlservice::PresServiceInfo& info) {
        service->setNewFeatureTag(0, {tag}, info, 4, &status);
        return status.status;
    }

    const std::shared_ptr<clients::SimPresence> client = make<clients::SimPresence>();
    std::shared_ptr<PresenceServiceImpl> service = make<PresenceServiceImpl>(1, modem.proxy(), &loop);
    uceaidlservice::UceStatus status;
};

TEST_F(SimPresence, PublishesAndAnnouncesTagsOnceTheModemIsNewEnough) {
    reportVersion("4.9");
    EXPECT_EQ(publish({}), UceStatusCode::kNotSupported);
    EXPECT_EQ(setTag("+tag", {}), UceStatusCode::kNotSupported);

    reportVersion("5.0");
    EXPECT_EQ(publish({kBob, {.mmtelCallComposerSupported = true, .extensionTags = {"ext"}}}), UceStatusCode::kSuccess);
    const auto published = takeCommand<PublishCommand>(ClientCmdId::kPublishMyCap, 3);
    EXPECT_EQ(published.uri, kBob);
    EXPECT_EQ(published.capabilityMask, 0x80000000);
    EXPECT_EQ(published.extensions.length, 4);

    EXPECT_EQ(setTag("+tag", {7, "one", "", "three"}), UceStatusCode::kSuccess);
    const auto announced = takeCommand<NewFeatureTagCommand>(ClientCmdId::kSetNewFeatureTag, 4);
    EXPECT_EQ(announced.featureTag, "+tag");
    EXPECT_EQ(announced.firstText, "one");
    EXPECT_EQ(announced.secondText, std::nullopt);
    EXPECT_EQ(announced.thirdText, "three");
    EXPECT_EQ(announced.value, 7);
}

TEST_F(SimPresence, RefusesWhatIsTooLongForTheModem) {
    reportVersion("5.0");
    EXPECT_EQ(publish({kTooLong}), UceStatusCode::kFailure);
    EXPECT_EQ(publish({kBob, {.extensionTags = {kTooLong}}}), UceStatusCode::kFailure);
    EXPECT_EQ(setTag(kTooLong, {}), UceStatusCode::kFailure);
    EXPECT_EQ(setTag("+tag", {.thirdText = kTooLong}), UceStatusCode::kFailure);
    EXPECT_TRUE(modem.takeRequests().empty());
}

TEST_F(SimPresence, RefusesTextsThatASipMessageCannotCarry) {
    reportVersion("5.0");
    const std::string injected = "sip:a@b.c\r\nVia: evil\r\n\r\nINVITE sip:x@y.z SIP/2.0";
    for (const std::string& uri : {injected, "sip:a@b.c\0x"s, "<sip:a@b.c>"s}) {
        service->getContactCapability(0, uri, 1, &status);
        EXPECT_EQ(status.status, UceStatusCode::kFailure);
        service->getContactListCapability(0, {kBob, uri}, 2, &status);
        EXPECT_EQ(status.status, UceStatusCode::kFailure);
        EXPECT_EQ(publish({uri}), UceStatusCode::kFailure);
    }
    service->getContactListCapability(0, Texts(1001, kBob), 2, &status);
    EXPECT_EQ(status.status, UceStatusCode::kFailure);
    EXPECT_EQ(publish({kBob, {.extensionTags = {"+g.a\r\n"}}}), UceStatusCode::kFailure);
    EXPECT_EQ(setTag("+g.a\r\nVia: evil", {}), UceStatusCode::kFailure);
    EXPECT_EQ(setTag("+g.a", {7, "one", "two\0"s, ""}), UceStatusCode::kFailure);
    EXPECT_EQ(setTag("+g.a", {65536, "one", "", ""}), UceStatusCode::kFailure);
    EXPECT_EQ(log.count("PresServiceImpl: : refused "), 14U);
    EXPECT_TRUE(modem.takeRequests().empty());
}

TEST_F(SimPresence, SendsQueriesAndReEnables) {
    service->getContactCapability(0, kBob, 1, &status);
    EXPECT_EQ(takeCommand<ContactQueryCommand>(ClientCmdId::kGetContactCap, 1).uris, Texts{kBob});
    service->getContactListCapability(0, {kBob, ""}, 2, &status);
    EXPECT_EQ(takeCommand<ContactQueryCommand>(ClientCmdId::kGetContactListCap, 2).uris, (Texts{kBob, ""}));
    service->reEnableService(0, 3, &status);
    const RcsIpcMessage reEnabling = takeRequest(ClientCmdId::kReenableService, 3);
    modem.deliver(responseTo(reEnabling, 8));
    EXPECT_EQ(client->calls.take(), Calls{"onCmdStatus 4 17 3 " + std::to_string(reEnabling.getRequestId())});
}

TEST_F(SimPresence, NamesTheCommandInStatusesAndSipResponses) {
    const struct {
        uint16_t modemId;
        int clientId;
    } cases[] = {{8, 0}, {9, 4}, {10, 1}, {11, 2}, {12, 3}, {7, 5}};
    for (const auto& [modemId, clientId] : cases) {
        RcsIpcResponse response = makeResponse(1, ClientCmdId{modemId}, 13, 40);
        response.setRequestId(6);
        modem.deliver(response);
        EXPECT_EQ(client->calls.take(),
                  clientId == 5 ? Calls{} : Calls{clients::line("onCmdStatus", clientId, 14, 40, 6)});
        modem.deliver(with(indicationFor(response, IndicationType::kSipResponse),
                           UCE_IND_SIPRESPONSERECEIVED{404, 9, "Not Found", "why"}));
        EXPECT_EQ(client->calls.take(),
                  Calls{clients::line("onSipResponseReceived", clientId, 6, 404, "Not Found", "")});
    }
}

TEST_F(SimPresence, PassesOnTriggersInTheClientsNumbering) {
    for (const int32_t trigger : {0, 8, 9, 10, 11}) {
        indicate(IndicationType::kPublishTrigger, PublishTrigger{trigger});
    }
    modem.deliver(makeIndication(1, IndicationType::kUnpublishSent));
    reportAvailability(1);
    EXPECT_EQ(client->calls.take(),
              (Calls{"onPublishTrigger 0", "onPublishTrigger 8", "onPublishTrigger 10", "onPublishTrigger 11",
                     "onPublishTrigger 11", "onUnpublishSent", "onServiceUnavailable 0"}));
}

TEST_F(SimPresence, RepeatsAvailabilityAndThePendingTriggerWhenAListenerIsAdded) {
    const auto second = make<clients::SimPresence>();
    modem.setSim(1, {kIccId1, true, true, true, 9, {}});
    service->addListener(0, second, 6, &status);
    loop.drain();
    const Calls expected{"onServiceAvailable 0", "onPublishTrigger 10"};
    EXPECT_EQ(client->calls.take(), expected);
    EXPECT_EQ(second->calls.take(), expected);

    modem.setSim(1, {kIccId1, true, false, true, 9, {}});
    service->addListener(0, second, 7, &status);
    loop.drain();
    EXPECT_EQ(client->calls.take(), Calls{});
}

TEST_F(SimPresence, LeavesTheStatusOfARemovalAsGivenAndLivesUntilItHasRun) {
    status.status = UceStatusCode::kFailure;
    service->removeListener(0, 5, &status);
    EXPECT_EQ(status.status, UceStatusCode::kFailure);
    service.reset();
    EXPECT_EQ(modem.listenerCount(), 1U);
    loop.drain();
    EXPECT_EQ(modem.listenerCount(), 0U);
}

TEST_F(SimPresence, IgnoresWhatIsNotForItOrDoesNotDecode) {
    sendNoise(*service, {IndicationType::kSipResponse, IndicationType::kServiceAvailable,
                         IndicationType::kPublishTrigger, IndicationType::kNotify, IndicationType::kRepublishResponse});
    EXPECT_EQ(client->calls.take(), Calls{});
    EXPECT_TRUE(modem.takeRequests().empty());
}

}  // namespace
