// A client's text that a SIP message cannot carry as it stands, through the started module's binder interfaces in
// both modes: the call is refused and the modem hears nothing of it.

#include <gtest/gtest.h>

#include <string>

#include "aidl/imscmaidlservice/Service.h"
#include "aidl/rcssipaidlservice/Transport.h"
#include "module/CmScene.h"
#include "module/SharedScene.h"
#include "module/StartedModule.h"
#include "support/CmClients.h"
#include "support/FreshProcess.h"
#include "support/SipClients.h"

namespace {

using namespace scene;

// A request line of its own, which the modem would send as it came.
const std::string kInjected = "sip:a@b.c\r\nVia: evil\r\n\r\nINVITE sip:x@y.z SIP/2.0";

// False starts the module in the mode that serves a SIM, where the answer comes back in the status
// field of a UceStatus.
TEST(ClientText, ACapabilityServiceOfASimSendsNoInjectedLine) {
    runInFreshProcess([] {
        Scene<SimClient> scene(false, 1);
        const SimClient& client = *scene.clients[0];
        uceaidlservice::UceStatus status;
        client.optionsService->getContactCapability(0, kInjected, kUserData, &status);
        EXPECT_EQ(status.status, uceaidlservice::UceStatusCode::kFailure);
        // One bad entry refuses the whole list: kBob comes first and could be asked about alone,
        // yet nothing may go out for it either.
        client.presenceService->getContactListCapability(0, {kBob, kInjected}, kUserData, &status);
        EXPECT_EQ(status.status, uceaidlservice::UceStatusCode::kFailure);
        // A call may leave work to the main loop, so a request could still be on its way after the
        // call has returned. Without this wait the check below could look too early.
        settle(scene.modem);
        EXPECT_TRUE(scene.modem.takeRequests().empty());
    });
}

TEST(ClientText, ACapabilityServiceOfASlotSendsNoInjectedLineOrCode) {
    runInFreshProcess([] {
        Scene<SlotClient> scene(true, 1);
        const SlotClient& client = *scene.clients[0];
        rcsuceaidlservice::UceStatusCode status{};
        client.optionsService->getContactCapability(kInjected, {}, kUserData, &status);
        EXPECT_EQ(status, rcsuceaidlservice::UceStatusCode::kFailure);
        // SIP's status codes end with the 6xx class, so 700 is one past the last code, 699, that a
        // response can carry.
        client.optionsService->respondToIncomingOptions(1, {700, "OK", ""}, {}, 0, &status);
        EXPECT_EQ(status, rcsuceaidlservice::UceStatusCode::kFailure);
        client.presenceService->getContactCapability({kInjected}, kUserData, &status);
        EXPECT_EQ(status, rcsuceaidlservice::UceStatusCode::kFailure);
        settle(scene.modem);
        EXPECT_TRUE(scene.modem.takeRequests().empty());
    });
}

TEST(ClientText, AConnectionManagerSendsNoInjectedLine) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(false);
        CmClient client(modem, binder::findService<imscmaidlservice::IImsCmService>());
        // Drops whatever the client's setup made the module send, so that the last check sees the
        // requests of the two calls below and no others.
        modem.takeRequests();
        imscmaidlservice::ConnectionInfo info;
        // createConnection has no status to answer with here, so a refusal shows as a null
        // connection in the info.
        client.manager->createConnection(client.owner->handle, make<CmConnectionClient>(), "+g.a\r\nVia: evil", &info);
        EXPECT_EQ(info.connection, nullptr);
        imscmaidlservice::StatusCode status{};
        // The injected text is the value of a keyed entry this time, not an argument of its own,
        // and must be refused there too.
        client.manager->methodResponse(client.owner->handle, {{{3001, kInjected}}}, 0, &status);
        EXPECT_EQ(status, imscmaidlservice::StatusCode::kFailure);
        settle(modem);
        EXPECT_TRUE(modem.takeRequests().empty());
    });
}

TEST(ClientText, ASipTransportSendsNoInjectedLineOrStatus) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(true);
        const auto owner = make<SipTransportClient>();
        const auto service = fromFactory<rcssipaidlservice::ISipTransportService>(
            &IImsFactory::createRcsSipTransportService, kInstance, owner);
        settle(modem);
        modem.takeRequests();
        rcssipaidlservice::SipTransportStatusCode status{};
        rcssipaidlservice::SipConnectionInfo info;
        // The line break opens the second of two tags that semicolons end. The transport names the
        // fault with kInvalidParameter, where the services above answer kFailure.
        service->createConnection(make<SipConnectionClient>(), "tag;\r\nVia: evil;", 0, &info, &status);
        EXPECT_EQ(status, rcssipaidlservice::SipTransportStatusCode::kInvalidParameter);
        EXPECT_EQ(info.connection, nullptr);

        // A good tag gives the connection that the next calls need. It is handed out at once,
        // before the modem has answered, and the requests of its creation are taken here so that
        // they don't count below.
        service->createConnection(make<SipConnectionClient>(), "tag;", 0, &info, &status);
        settle(modem);
        modem.takeRequests();
        // The type accepts 1000 without complaint, so the service itself has to turn the number
        // down.
        info.connection->setStatus("tag", rcssipaidlservice::RcsSessionStatus{1000}, 0, &status);
        EXPECT_EQ(status, rcssipaidlservice::SipTransportStatusCode::kInvalidParameter);
        // A Call-ID is text that the client chooses, so it is checked like a tag.
        info.connection->closeTransaction("call\r\nVia: evil", 0, &status);
        EXPECT_EQ(status, rcssipaidlservice::SipTransportStatusCode::kInvalidParameter);
        settle(modem);
        EXPECT_TRUE(modem.takeRequests().empty());
    });
}

}  // namespace
