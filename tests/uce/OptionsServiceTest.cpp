#include "support/CapabilityFixture.h"
#include "uce/OptionsServiceImpl.h"

namespace {

using uceaidlservice::CapabilityInfo;
using uceaidlservice::OptionsCapabilityInfo;
using uceaidlservice::UceStatusCode;
using Texts = std::vector<std::string>;
using namespace std::string_literals;

const PeerCapabilities kChatbot{0x10000000, {1, 2, {'x', 0}}, "v=0", "#=2"};

class SimOptions : public CapabilityFixture {
protected:
    SimOptions() {
        service->addListener(0, client, 5, &status);
        loop.drain();
    }

    UceStatusCode answer(char16_t code, const std::string& phrase, const std::string& header,
                         const OptionsCapabilityInfo& info = {}) {
        service->responseIncomingOptions(0, 77, code, phrase, header, info, 1, &status);
        return status.status;
    }

    void expectChatbotReported() {
        const OptionsCapabilityInfo info = client->capabilities.take().at(0);
        EXPECT_EQ(info.sdp, "v=0");
        EXPECT_TRUE(info.capInfo.chatbotSupported);
        EXPECT_EQ(info.capInfo.extensionTags, Texts{"x"});
        EXPECT_EQ(info.capInfo.features.at(0).version, "+g.gsma.rcs.botversion=\"#=2\"");
    }

    const std::shared_ptr<clients::SimOptions> client = make<clients::SimOptions>();
    std::shared_ptr<OptionsServiceImpl> service = make<OptionsServiceImpl>(1, modem.proxy(), &loop);
    uceaidlservice::UceStatus status;
};

TEST_F(SimOptions, QueriesContactsAndReportsTheirCapabilities) {
    service->getContactListCapability(0, {"tel:+15550001", "", "tel:+15550002"}, 8, &status);
    EXPECT_EQ(takeCommand<ContactQueryCommand>(ClientCmdId::kRequestContactListCdInfo, 8).uris,
              (Texts{"tel:+15550001", "tel:+15550002"}));

    service->getContactCapability(0, kBob, 9, &status);
    const RcsIpcMessage request = takeRequest(ClientCmdId::kRequestContactCdInfo, 9);
    EXPECT_EQ(request.record<ContactQueryCommand>()->uris, Texts{kBob});
    modem.deliver(with(indicationFor(request, IndicationType::kCdStatusUpdate),
                       UCE_IND_CDSTATUSUPATE{kBob, 200, "OK", "why", kChatbot}));
    EXPECT_EQ(client->calls.take(), Calls{"onSipResponseReceived [sip:bob@example.com] 4 " +
                                          std::to_string(request.getRequestId()) + " 200 [OK] [why]"});
    expectChatbotReported();
}

TEST_F(SimOptions, ReportsWhatTheModemMadeOfEachCommand) {
    for (uint16_t id = 0; id <= 7; ++id) {
        modem.deliver(makeResponse(1, ClientCmdId{id}, id == 4 ? 13 : id % 2, 40 + id));
    }
    EXPECT_EQ(client->calls.take(),
              (Calls{"onCmdStatus 0 0 40", "onCmdStatus 0 1 41", "onCmdStatus 1 0 42", "onCmdStatus 0 1 43",
                     "onCmdStatus 2 14 44", "onCmdStatus 3 1 45", "onCmdStatus 4 0 46"}));
}

TEST_F(SimOptions, SetsAndReadsBackItsOwnCapabilities) {
    reportVersion("5.0");
    service->setCapabilityInfo(0, {.chatSupported = true, .extensionTags = {"ext"}}, 3, &status);
    const auto stored = takeCommand<RCS_IPC_CDINFO>(ClientCmdId::kSetMyCdInfo, 3);
    EXPECT_EQ(stored.capabilityMask, 2U);

    service->getCapabilityInfo(0, 4, &status);
    modem.deliver(with(responseTo(takeRequest(ClientCmdId::kGetMyCdInfo, 4)), stored));
    const CapabilityInfo info = client->capabilities.take().at(0).capInfo;
    EXPECT_TRUE(info.chatSupported);
    EXPECT_EQ(info.extensionTags, Texts{"ext"});
}

TEST_F(SimOptions, RefusesTheNewerOperationsOnAnOlderModem) {
    for (const char* version : {"4.9", "-7", "five", "nan"}) {
        reportVersion(version);
        service->setCapabilityInfo(0, {}, 1, &status);
        EXPECT_EQ(status.status, UceStatusCode::kNotSupported) << version;
        EXPECT_EQ(answer(200, "", ""), UceStatusCode::kNotSupported) << version;
    }
    EXPECT_TRUE(modem.takeRequests().empty());

    reportVersion("1e300");
    reportVersion("3.0");
    EXPECT_EQ(answer(200, "", ""), UceStatusCode::kSuccess);
}

TEST_F(SimOptions, LeavesAnIncomingRequestToItsClient) {
    reportVersion("5.0");
    indicate(IndicationType::kIncomingOptions, UCE_IND_INCOMINGOPTIONS{kBob, 77, kChatbot});
    EXPECT_EQ(client->calls.take(), Calls{"onIncomingOptions [sip:bob@example.com] 77"});
    expectChatbotReported();

    answer(200, "", "", {"v=1", {.fileTransferSupported = true, .extensionTags = {"ext"}}});
    const auto sent = takeCommand<OptionsAnswerCommand>(ClientCmdId::kIncomingOptionResponse);
    EXPECT_EQ(sent.transactionId, 77U);
    EXPECT_EQ(sent.capabilityMask, 8U);
    EXPECT_EQ(sent.extensions.length, 4);
    EXPECT_EQ(sent.sdp, "v=1");
    EXPECT_TRUE(sent.contactBlocked);
}

TEST_F(SimOptions, AnswersWithTheClientsStatusIfItIsAFinalOne) {
    reportVersion("5.0");
    const struct {
        char16_t code;
        const char* phrase;
        const char* sent;
    } cases[] = {
        {200, "", "200 OK why"},     {200, "Fine", "200 Fine why"}, {486, "Busy Here", "486 Busy Here why"},
        {699, "", "699 - why"},      {199, "Early", "200 OK -"},    {700, "Odd", "200 OK -"},
        {0xFFFF, "Odd", "200 OK -"},
    };
    for (const auto& [code, phrase, expected] : cases) {
        answer(code, phrase, "why");
        const auto sent = takeCommand<OptionsAnswerCommand>(ClientCmdId::kIncomingOptionResponse);
        EXPECT_EQ(std::to_string(sent.sipCode) + ' ' + sent.reasonPhrase.value_or("-") + ' ' +
                      sent.reasonHeader.value_or("-"),
                  expected);
    }
}

TEST_F(SimOptions, AnswersWithoutCapabilitiesWhenNobodyListens) {
    service->removeListener(0, 5, &status);
    loop.drain();
    indicate(IndicationType::kIncomingOptions, UCE_IND_INCOMINGOPTIONS{kBob, 77, kChatbot});
    const auto sent = takeCommand<OptionsAnswerCommand>(ClientCmdId::kIncomingOptionResponse);
    EXPECT_EQ(sent.transactionId, 77U);
    EXPECT_EQ(sent.sipCode, 200);
    EXPECT_EQ(sent.reasonPhrase, "OK");
    EXPECT_EQ(sent.capabilityMask, 0U);
    EXPECT_EQ(sent.extensions.count, 0);
    EXPECT_EQ(sent.sdp, std::nullopt);
}

TEST_F(SimOptions, RefusesWhatIsTooLongForTheModem) {
    reportVersion("5.0");
    service->setCapabilityInfo(0, {.extensionTags = {kTooLong}}, 1, &status);
    EXPECT_EQ(status.status, UceStatusCode::kFailure);
    EXPECT_EQ(answer(200, kTooLong, ""), UceStatusCode::kFailure);
    EXPECT_EQ(answer(200, "", kTooLong), UceStatusCode::kFailure);
    EXPECT_EQ(answer(200, "", "", {.sdp = kTooLong}), UceStatusCode::kFailure);
    EXPECT_EQ(answer(200, "", "", {.capInfo = {.extensionTags = {kTooLong}}}), UceStatusCode::kFailure);
    EXPECT_EQ(log.count("OptionServiceImpl: refused "), 5U);
    EXPECT_TRUE(modem.takeRequests().empty());

    EXPECT_EQ(answer(200, "", "", {.sdp = kTooLong.substr(1)}), UceStatusCode::kSuccess);
}

TEST_F(SimOptions, RefusesTextsThatASipMessageCannotCarry) {
    reportVersion("5.0");
    const std::string injected = "sip:a@b.c\r\nVia: evil\r\n\r\nINVITE sip:x@y.z SIP/2.0";
    for (const std::string& uri : {injected, "sip:a@b.c\0x"s, "bob"s, ""s, "sip:" + std::string(2048, 'a')}) {
        service->getContactCapability(0, uri, 1, &status);
        EXPECT_EQ(status.status, UceStatusCode::kFailure);
        if (!uri.empty()) {
            service->getContactListCapability(0, {kBob, uri}, 1, &status);
            EXPECT_EQ(status.status, UceStatusCode::kFailure);
        }
    }
    service->getContactListCapability(0, Texts(1001, kBob), 1, &status);
    EXPECT_EQ(status.status, UceStatusCode::kFailure);

    for (const CapabilityInfo& info :
         {CapabilityInfo{.extensionTags = {"+g.a\r\nVia: evil"}}, CapabilityInfo{.extensionTags = {"+g.a\0+g.b"s}},
          CapabilityInfo{.extensionTags = Texts(101, "+g.a")}}) {
        service->setCapabilityInfo(0, info, 1, &status);
        EXPECT_EQ(status.status, UceStatusCode::kFailure);
        EXPECT_EQ(answer(200, "", "", {.capInfo = info}), UceStatusCode::kFailure);
    }
    EXPECT_EQ(answer(486, "Busy\r\nVia: evil", ""), UceStatusCode::kFailure);
    EXPECT_EQ(answer(486, "Busy", "SIP;cause=1\n"), UceStatusCode::kFailure);
    EXPECT_EQ(answer(486, "Busy", "", {.sdp = "v=0\r\n\0"s}), UceStatusCode::kFailure);
    EXPECT_EQ(log.count("OptionServiceImpl: refused "), 19U);
    EXPECT_TRUE(modem.takeRequests().empty());

    EXPECT_EQ(answer(486, "Busy", "SIP;cause=1", {.sdp = "v=0\r\n"}), UceStatusCode::kSuccess);
}

TEST_F(SimOptions, CallsTheFirstListenerOfEachHandleInHandleOrder) {
    const auto dead = make<clients::SimOptions>();
    const auto earlier = make<clients::SimOptions>();
    const auto duplicate = make<clients::SimOptions>();
    service->addListener(0, dead, 1, &status);
    service->addListener(0, nullptr, 2, &status);
    service->addListener(0, earlier, 2, &status);
    service->addListener(0, duplicate, 5, &status);
    kill(*dead);
    earlier->onCall = [&](const std::string&) { client->calls.add("earlier"); };

    reportAvailability(0);
    reportAvailability(2);
    reportAvailability(1);
    EXPECT_EQ(client->calls.take(), (Calls{"earlier", "onServiceAvailable 0", "earlier", "onServiceUnavailable 0"}));
    EXPECT_EQ(duplicate->calls.take(), Calls{});
}

TEST_F(SimOptions, IgnoresWhatIsNotForItOrDoesNotDecode) {
    sendNoise(*service, {IndicationType::kServiceAvailable, IndicationType::kCdStatusUpdate,
                         IndicationType::kIncomingOptions, IndicationType::kUnpublishSent});
    EXPECT_EQ(client->calls.take(), Calls{});
    EXPECT_TRUE(modem.takeRequests().empty());
}

TEST_F(SimOptions, LivesUntilItsQueuedEventsHaveRun) {
    service->removeListener(0, 5, &status);
    service.reset();
    EXPECT_EQ(modem.listenerCount(), 1U);
    loop.drain();
    EXPECT_EQ(modem.listenerCount(), 0U);
}

TEST_F(SimOptions, MayBeReleasedInsideACallback) {
    client->onCall = [&](const std::string&) { service.reset(); };
    reportAvailability(0);
    EXPECT_EQ(modem.listenerCount(), 0U);
}

}  // namespace
