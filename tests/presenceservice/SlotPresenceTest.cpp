/*
 * Runs a slot's presence service between a fake client and a fake modem. Requests made on the
 * service are read back as modem commands, and the responses and indications that the tests
 * deliver come out as text lines in the client's call list. A request is tied to its later
 * messages by its request ID, under which the service remembers the client's user data. Work
 * posted to the loop runs when a test drains it, and taking calls or requests empties their lists,
 * so many checks depend on what was taken before.
 */
#include "host/SampleNotify.h"
#include "presenceservice/ImsPresenceManager.h"
#include "support/CapabilityFixture.h"

namespace {

using clients::line;
using rcsuceaidlservice::IPresenceService;
using rcsuceaidlservice::UceStatusCode;
using Texts = std::vector<std::string>;

class SlotPresence : public CapabilityFixture {
protected:
    // The member initialisers have already created the service when this body runs. Draining the
    // loop lets the service start, and taking its two first calls leaves each test an empty list.
    SlotPresence() {
        loop.drain();
        EXPECT_EQ(client->calls.take(), (Calls{"onServiceStatus 0", "onPublishTrigger 0"}));
    }

    std::shared_ptr<IPresenceService> create(int32_t slot, const std::shared_ptr<clients::SlotPresence>& listener) {
        factoryaidlservice::ResultStatus result{};
        std::shared_ptr<IPresenceService> created;
        factory->createPresenceService(slot, listener, &result, &created);
        return created;
    }

    // Lets the modem respond to a request with user data 7.
    void respond(ClientCmdId command, uint32_t requestId, uint16_t modemStatus = kModemSuccess) {
        RcsIpcResponse response = makeResponse(1, command, modemStatus, 7);
        response.setRequestId(requestId);
        modem.deliver(response);
    }

    // What the client hears of a SIP response to a request.
    std::string hear(IndicationType type, uint32_t requestId, uint16_t code) {
        RcsIpcIndication indication = makeIndication(1, type, 99);
        indication.setRequestId(requestId);
        modem.deliver(with(indication, UCE_IND_SIPRESPONSERECEIVED{code, 3, "Text", "why"}));
        return client->calls.take().back();
    }

    ImsPresenceManager* const manager = new ImsPresenceManager("createPresenceService", &loop, modem.proxy());
    const std::shared_ptr<clients::SlotPresence> client = make<clients::SlotPresence>();
    // Declared after client, because members are initialised in the order of their declaration and
    // create() hands client on.
    std::shared_ptr<IPresenceService> service = create(1, client);
    UceStatusCode status{};
};

std::string pidf(const std::string& tuples) {
    return R"(<presence xmlns="urn:ietf:params:xml:ns:pidf" xmlns:op="urn:oma:xml:prs:pidf:oma-pres" entity="pres:me@example.com">)" +
           tuples + "</presence>";
}

// The contact goes in without escaping, so a test can plant raw line breaks or character
// references in the document.
std::string tuple(const std::string& service, const std::string& contact) {
    return "<tuple id=\"t\"><status><basic>open</basic></status><op:service-description><op:service-id>" + service +
           "</op:service-id><op:version>1.0</op:version></op:service-description><contact>" + contact +
           "</contact></tuple>";
}

TEST_F(SlotPresence, PublishesTheServicesOfADocumentUnderItsFirstContact) {
    // The two tuples set two bits of one mask, while the contact of the second, a tel URI, is left
    // out of the command.
    service->publishCapability(
        pidf(tuple("org.gsma.rcs.isbot", kBob) + tuple("org.openmobilealliance:IM-session", "tel:+15550001")), 7,
        &status);
    EXPECT_EQ(status, UceStatusCode::kAccepted);
    auto published = takeCommand<PublishCommand>(ClientCmdId::kPublishMyCap, 7);
    EXPECT_EQ(published.uri, kBob);
    EXPECT_EQ(published.capabilityMask, 0x20000002U);

    // A document without tuples is well formed and still goes to the modem, with an empty contact
    // and no capability bits. The truncated one below is refused before any command is sent.
    service->publishCapability(pidf(""), 8, &status);
    published = takeCommand<PublishCommand>(ClientCmdId::kPublishMyCap, 8);
    EXPECT_EQ(published.uri, "");
    EXPECT_EQ(published.capabilityMask, 0U);

    service->publishCapability("<presence", 9, &status);
    EXPECT_EQ(status, UceStatusCode::kInvalidDocument);
    EXPECT_TRUE(modem.takeRequests().empty());
}

TEST_F(SlotPresence, RefusesADocumentOrContactThatASipMessageCannotCarry) {
    using namespace std::string_literals;
    // The second contact writes its line break as character references, so it shows up after the
    // XML has been decoded and not in the raw text. The third has no line break but is no URI
    // either, as it lacks a scheme.
    for (const std::string& contact : {"sip:a@b.c\r\nVia: evil"s, "sip:a@b.c&#13;&#10;Via: evil"s, "bob"s}) {
        service->publishCapability(pidf(tuple("org.gsma.rcs.isbot", contact)), 7, &status);
        EXPECT_EQ(status, UceStatusCode::kInvalidDocument) << contact;
    }
    // Read as a C string, this would end at the NUL and pass as a complete document without
    // tuples, so the check has to look at the full length.
    service->publishCapability(pidf("") + "\0"s + pidf(tuple("org.gsma.rcs.isbot", kBob)), 7, &status);
    EXPECT_EQ(status, UceStatusCode::kInvalidDocument);
    // White space between elements does no harm to the XML; the size alone, 65536 blanks and the
    // elements around them, gets this document refused.
    service->publishCapability(pidf(std::string(65536, ' ')), 7, &status);
    EXPECT_EQ(status, UceStatusCode::kInvalidDocument);

    // One bad contact refuses the entire list, even beside a good one, and 1001 good contacts are
    // refused for their number.
    for (const Texts& uris : {Texts{"sip:a@b.c\r\nVia: evil"}, Texts{kBob, "sip:a@b.c\0"s}, Texts(1001, kBob)}) {
        service->getContactCapability(uris, 7, &status);
        EXPECT_EQ(status, UceStatusCode::kFailure);
    }
    // Three contacts, the NUL, the long document and three contact lists make eight refusals, each
    // logged once.
    EXPECT_EQ(log.count("ImsImsPresenceServiceImpl: refused "), 8U);
    EXPECT_TRUE(modem.takeRequests().empty());
}

// Session data (RFC 5263) may hold tuples of its own, which describe no service of the document's.
TEST_F(SlotPresence, PublishesNoServiceThatAnElementUnknownToItHolds) {
    const std::string fileTransfer = tuple("org.openmobilealliance:File-Transfer", "tel:+15550001");
    std::string ipCall = tuple("org.3gpp.urn:urn-7:3gpp-service.ims.icsi.mmtel.gsma.ipcall", kBob);
    ipCall.insert(ipCall.find("<contact>"),
                  "<caps:servcaps><caps:audio>true</caps:audio><caps:video>true</caps:video>"
                  "</caps:servcaps>");
    // The foreign element stands inside the tuple here, ahead of its status, and the second
    // document repeats it between the tuples. If a nested tuple counted, its tel contact could
    // replace the URI or its service could add a bit to the mask.
    std::string inCall = ipCall;
    inCall.insert(inCall.find("<status>"), "<sd:session-data>" + fileTransfer + "</sd:session-data>");
    for (const std::string& document :
         {pidf(ipCall), pidf(inCall + "<sd:session-data>" + fileTransfer + "</sd:session-data>")}) {
        service->publishCapability(document, 7, &status);
        const auto published = takeCommand<PublishCommand>(ClientCmdId::kPublishMyCap, 7);
        EXPECT_EQ(published.uri, kBob);
        EXPECT_EQ(published.capabilityMask, 0x80000U) << document;  // video calls over IP
    }
}

TEST_F(SlotPresence, QueriesOneContactAloneAndAnyOtherNumberAsAList) {
    for (const Texts& uris : {Texts{}, Texts{kBob}, Texts{kBob, "tel:+15550001"}}) {
        service->getContactCapability(uris, 7, &status);
        EXPECT_EQ(status, UceStatusCode::kAccepted);
        // The number of contacts picks the command: none and two go out as a list, one as a single
        // query. The empty list is thus accepted and sent, not refused.
        const ClientCmdId command = uris.size() == 1 ? ClientCmdId::kGetContactCap : ClientCmdId::kGetContactListCap;
        EXPECT_EQ(takeCommand<ContactQueryCommand>(command, 7).uris, uris);
    }
}

TEST_F(SlotPresence, RemembersTheUserDataOfAcceptedQueriesOnly) {
    // Five responses give four calls, so one of the last two is not passed on. The third carries
    // modem status 14, which the client hears as 10, whereas success is heard as -1.
    respond(ClientCmdId::kGetContactCap, 1);
    respond(ClientCmdId::kGetContactListCap, 2);
    respond(ClientCmdId::kGetContactCap, 3, 14);
    respond(ClientCmdId::kReenableService, 4);
    respond(ClientCmdId::kSetNewFeatureTag, 5);
    EXPECT_EQ(client->calls.take(),
              (Calls{"onCmdStatus 7 -1", "onCmdStatus 7 -1", "onCmdStatus 7 10", "onCmdStatus 7 -1"}));
    // Request 1 is asked twice to show that a SIP 200 does not use up the record. Request 3 was
    // refused by the modem, and 4 and 5 are no queries, so all three report user data 0.
    for (const uint32_t requestId : {1, 1, 2, 3, 4, 5}) {
        EXPECT_EQ(hear(IndicationType::kSipResponse, requestId, 200),
                  line("onSipResponseReceived", requestId <= 2 ? 7 : 0, 200, "Text", "why", 3));
    }
}

// A query that the modem or the network refuses leaves nothing behind, and neither does one that a NOTIFY ends once
// its SIP answer has come, before or after the NOTIFY (RFC 6665 lets the NOTIFY overtake the answer).
TEST_F(SlotPresence, KeepsNoRecordOfAnEndedQuery) {
    const auto subscribe = [&] {
        service->getContactCapability({kBob}, 7, &status);
        return takeRequest(ClientCmdId::kGetContactCap, 7);
    };
    // Three queries end in three ways: the modem refuses the first with status 1, the network
    // refuses the second with 403, and a NOTIFY terminates the third before its SIP answer has
    // come. Only the third is still open at the first count.
    const RcsIpcMessage failed = subscribe();
    modem.deliver(responseTo(failed, 1));
    const RcsIpcMessage refused = subscribe();
    modem.deliver(responseTo(refused));
    modem.deliver(with(indicationFor(refused, IndicationType::kSipResponse), UCE_IND_SIPRESPONSERECEIVED{403}));
    const RcsIpcMessage ended = subscribe();
    modem.deliver(responseTo(ended));
    auto notify = sample::plainNotify(sample::kPidfType, "<presence entity=\"tel:+1\"/>");
    notify.subscriptionState = "terminated;reason=timeout";
    RcsIpcIndication terminated = with(indicationFor(ended, IndicationType::kNotify), notify);
    modem.deliver(terminated);
    const auto& presence = static_cast<ImsPresenceServiceImpl&>(*service);
    EXPECT_EQ(presence.openRequests(), 1U) << "awaits the SIP answer";
    // Clears what the client has heard so far, so that the next count covers the SIP answer alone.
    client->calls.take();
    modem.deliver(with(indicationFor(ended, IndicationType::kSipResponse), UCE_IND_SIPRESPONSERECEIVED{200}));
    EXPECT_EQ(client->calls.take().size(), 1U) << "the answer that the NOTIFY overtook";
    EXPECT_EQ(modem.takeRequests().size(), 1U) << "the NOTIFY's answer";
    // The same ending in the other order: the SIP answer comes first, and the NOTIFY then closes
    // the record at once.
    const RcsIpcMessage answeredFirst = subscribe();
    modem.deliver(responseTo(answeredFirst));
    modem.deliver(with(indicationFor(answeredFirst, IndicationType::kSipResponse), UCE_IND_SIPRESPONSERECEIVED{200}));
    modem.deliver(with(indicationFor(answeredFirst, IndicationType::kNotify), notify));
    EXPECT_EQ(presence.openRequests(), 0U);

    // What comes for them afterwards reaches no one, and the NOTIFY tells the server that the subscription is gone.
    client->calls.take();
    modem.deliver(with(indicationFor(refused, IndicationType::kSipResponse), UCE_IND_SIPRESPONSERECEIVED{200}));
    modem.deliver(terminated);
    EXPECT_EQ(client->calls.take(), Calls{});
    const std::vector<RcsIpcMessage> answers = modem.takeRequests();
    // The first answer belongs to the NOTIFY of answeredFirst, the second to the repeated NOTIFY
    // of the query that ended earlier. The SIP response for the refused query asks for no answer.
    ASSERT_EQ(answers.size(), 2U);
    EXPECT_EQ(sample::answerCode(answers.back()), 481);
}

// The network keeps the publication that it accepted last, so a service holds no more open than that one and those
// still unanswered, however often its client publishes.
TEST_F(SlotPresence, HoldsOpenOnlyItsLatestAcceptedPublicationBesideThoseUnanswered) {
    std::vector<RcsIpcMessage> publications;
    // A modem response alone closes nothing, so three publications leave three records open.
    for (int64_t userData = 1; userData <= 3; ++userData) {
        service->publishCapability(pidf(tuple("org.gsma.rcs.isbot", kBob)), userData, &status);
        publications.push_back(takeRequest(ClientCmdId::kPublishMyCap, userData));
        modem.deliver(responseTo(publications.back()));
    }
    const auto& presence = static_cast<ImsPresenceServiceImpl&>(*service);
    EXPECT_EQ(presence.openRequests(), 3U);
    // The first 200 ends no record, as nothing was accepted before it. The second drops the first
    // publication, which takes the count from three to two.
    for (const size_t accepted : {0, 1}) {
        modem.deliver(with(indicationFor(publications[accepted], IndicationType::kSipResponse),
                           UCE_IND_SIPRESPONSERECEIVED{200}));
    }
    EXPECT_EQ(presence.openRequests(), 2U) << "the second in place of the first, and the third unanswered";
    client->calls.take();

    const auto republished = [&](const RcsIpcMessage& publication) {
        modem.deliver(
            with(indicationFor(publication, IndicationType::kRepublishResponse), UCE_IND_SIPRESPONSERECEIVED{200}));
        return client->calls.take().size();
    };
    // The first record was dropped, so its republication reaches no client. The accepted second
    // and the unanswered third are each heard once.
    EXPECT_EQ(republished(publications[0]), 0U);
    EXPECT_EQ(republished(publications[1]), 1U);
    EXPECT_EQ(republished(publications[2]), 1U);
}

TEST_F(SlotPresence, ForgetsAPublicationWithItsResponseOrASuccessfulRepublication) {
    respond(ClientCmdId::kPublishMyCap, 1);
    // The refusal is still reported with user data 7 but ends the record, so the same message
    // heard again carries 0.
    EXPECT_EQ(hear(IndicationType::kSipResponse, 1, 403), "onSipResponseReceived 7 403 [Text] [why] 3");
    EXPECT_EQ(hear(IndicationType::kSipResponse, 1, 403), "onSipResponseReceived 0 403 [Text] [why] 3");

    reportVersion("4.0");
    respond(ClientCmdId::kPublishMyCap, 2);
    // A failed republication, here 412, keeps the record, and the next one still reports 7. The
    // 200 then ends it, which the third call shows with user data 0.
    EXPECT_EQ(hear(IndicationType::kRepublishResponse, 2, 412), "onRepublishResponse 7 412 [Text] []");
    EXPECT_EQ(hear(IndicationType::kRepublishResponse, 2, 200), "onRepublishResponse 7 200 [Text] []");
    EXPECT_EQ(hear(IndicationType::kRepublishResponse, 2, 200), "onRepublishResponse 0 200 [Text] []");
}

TEST_F(SlotPresence, ReportsTheModemsStateAndIgnoresNoise) {
    sendNoise(static_cast<ImsPresenceServiceImpl&>(*service),
              {IndicationType::kSipResponse, IndicationType::kServiceAvailable, IndicationType::kNotify,
               IndicationType::kRepublishResponse, IndicationType::kIncomingOptions});
    // The trigger that the client hears is the 9 set here, not the 2 that the indication below
    // carries.
    modem.setSim(1, {kIccId1, true, false, true, 9, {}});
    indicate(IndicationType::kPublishTrigger, PublishTrigger{2});
    modem.deliver(makeIndication(1, IndicationType::kUnpublishSent));
    reportAvailability(2);
    reportAvailability(0);
    EXPECT_EQ(client->calls.take(),
              (Calls{"onPublishTrigger 9", "onUnpublishSent", "onServiceStatus 1", "onServiceStatus 0"}));

    // Another creation for the same client brings one status call and no publish trigger, unlike
    // the creation in the fixture, which brought both.
    create(1, client);
    loop.drain();
    EXPECT_EQ(client->calls.take(), Calls{"onServiceStatus 1"});
}

TEST_F(SlotPresence, KeepsASlotsFirstServiceUntilItClosesItself) {
    const auto successor = make<clients::SlotPresence>();
    const auto second = create(1, successor);
    loop.drain();
    successor->calls.take();
    // Closing the second service must not unseat the first: the next report reaches client, while
    // successor, emptied just before, hears nothing.
    second->closeService(&status);
    loop.drain();
    reportAvailability(1);
    EXPECT_EQ(client->calls.take(), Calls{"onServiceStatus 1"});
    EXPECT_EQ(successor->calls.take(), Calls{});  // it closed

    // The weak pointer shows whether anything still holds the service once the test has dropped
    // its own reference and the loop has run its queued work.
    const std::weak_ptr<IPresenceService> first = service;
    service->closeService(&status);
    service.reset();
    loop.drain();
    EXPECT_TRUE(first.expired());
    reportAvailability(0);
    EXPECT_EQ(client->calls.take(), Calls{});
}

// A client holds its service, and may ask, before the service has started to hear the modem, which answers at once.
TEST_F(SlotPresence, AnswersAQueryAskedBeforeTheServiceStartedToItsClient) {
    const auto early = make<clients::SlotPresence>();
    const auto second = create(1, early);
    second->getContactCapability({kBob}, 8, &status);
    std::vector<RcsIpcMessage> asked;
    // Called before and after the loop is drained, so the test holds whether the query goes to the
    // modem at once or when the service starts. The requests are kept for the SIP answers that
    // follow.
    const auto answerWhatWasAsked = [&] {
        for (const RcsIpcMessage& request : modem.takeRequests()) {
            modem.deliver(responseTo(request));
            asked.push_back(request);
        }
    };
    answerWhatWasAsked();
    loop.drain();
    answerWhatWasAsked();
    for (const RcsIpcMessage& request : asked) {
        modem.deliver(
            with(indicationFor(request, IndicationType::kSipResponse), UCE_IND_SIPRESPONSERECEIVED{200, 3, "OK", ""}));
    }
    // The order is checked too: the client hears the two starting calls before the result of its
    // query, even though it asked first.
    EXPECT_EQ(early->calls.take(), (Calls{"onServiceStatus 0", "onPublishTrigger 0", "onCmdStatus 8 -1",
                                          line("onSipResponseReceived", 8, 200, "OK", "", 3)}));
    EXPECT_EQ(client->calls.take(), Calls{});
}

TEST_F(SlotPresence, ADeathLeavesTheSlotsNextClientWatched) {
    service.reset();
    const auto successor = make<clients::SlotPresence>();
    binder::kill(*client);  // its notice races with the next call
    auto next = create(1, successor);
    // After this wait the old client's notice has run, whether it came before or after the
    // creation, so the count below does not depend on who won the race.
    binder::waitForDeathNotices();
    loop.drain();
    EXPECT_EQ(modem.listenerCount(), 2U);  // the next service, and the manager, which hands out NOTIFYs

    // Once the second client is dead as well, its service stops listening and the manager's
    // listener is the one left.
    next.reset();
    kill(*successor);
    EXPECT_EQ(modem.listenerCount(), 1U);
}

TEST_F(SlotPresence, SurvivesAMissingListenerAndAnInvalidSlot) {
    // The instance is held to the end of the test, so it still exists when the messages for slot 3
    // arrive. Neither its null listener nor the slot number may bring the process down.
    const auto stray = manager->createInstance({nullptr, 3});
    manager->removeService(3);
    loop.drain();
    modem.deliver(makeResponse(3, ClientCmdId::kPublishMyCap));
    modem.deliver(makeIndication(3, IndicationType::kUnpublishSent));
    EXPECT_EQ(log.count("Invalid slotId param"), 2U);
}

}  // namespace
