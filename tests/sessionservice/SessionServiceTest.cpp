/*
 * Drives the session service of slot 1 through its calls and compares the text of what its
 * subscriber is told. Reports wait on the loop until reported() drains it and takes what the
 * client recorded, so an expectation covers the time since the last drain. The fixture creates the
 * service and subscribes one client before a test body runs. Dialogs are known by Call-ID and may
 * have an owner, through which they can be closed together.
 */
#include "sessionservice/ImsSessionServiceFactory.h"
#include "sessionservice/ImsSessionServiceImpl.h"
#include "support/ServiceFixture.h"
#include "support/SessionClient.h"

using namespace connectionaidlservice;
using Calls = std::vector<std::string>;

namespace {

constexpr DialogOwner kOwner = 1;
constexpr DialogOwner kOtherOwner = 2;

class SessionService : public ServiceFixture {
protected:
    SessionService() {
        new ImsSessionServiceFactory(&loop);
        // The lookup on the next line gives null for a slot that nobody has asked the factory for,
        // so the slot is created first.
        serviceOf(1);
        service = ImsSessionServiceFactory::getSessionServiceImpl(1);
        subscribe(client);
    }

    std::shared_ptr<IConnectionService> serviceOf(int slot) {
        factoryaidlservice::ResultStatus status{};
        std::shared_ptr<IConnectionService> created;
        factory->createConnectionService(slot, &status, &created);
        return created;
    }

    StatusCode subscribe(const std::shared_ptr<ISessionListener>& listener) {
        StatusCode status{};
        service->subscribeForSessionUpdate(listener, &status);
        return status;
    }

    Calls reported() {
        loop.drain();
        return client->calls.take();
    }

    // Reports still waiting from earlier calls come back too, ahead of those for this update.
    Calls update(int key, const std::string& sdp, const std::string& callId = "c") {
        service->updateSessionContent(callId, {{key, sdp}}, kOwner);
        return reported();
    }

    // Initialized before the constructor body runs, so the body can already subscribe it; service
    // stays null until the body sets it.
    std::shared_ptr<SessionClient> client = ndk::SharedRefBase::make<SessionClient>();
    std::shared_ptr<ImsSessionServiceImpl> service;
};

TEST_F(SessionService, EachSlotHasOneServiceMadeOnDemand) {
    EXPECT_EQ(serviceOf(1), service);
    EXPECT_EQ(ImsSessionServiceFactory::getSessionServiceImpl(2), nullptr);
    const auto second = serviceOf(2);
    EXPECT_NE(second, service);
    EXPECT_EQ(ImsSessionServiceFactory::getSessionServiceImpl(2), second);
}

TEST_F(SessionService, ReportsBothEndsWheneverOneChanges) {
    EXPECT_EQ(update(2, sdpWithPort(20)), Calls{"active c [1: 2@192.0.2.1:20]"});
    EXPECT_EQ(update(1, sdpWithPort(20)), Calls{"active c [1: 1@192.0.2.1:20 2@192.0.2.1:20]"});
    EXPECT_EQ(update(1, sdpWithPort(20)), Calls{});
    EXPECT_EQ(update(3, sdpWithPort(20)), Calls{}) << "the key alone is no change, but it is kept";
    // Key 3 has quietly taken the place of key 2 as the other end, which shows once key 1 moves
    // from port 20 to 10.
    EXPECT_EQ(update(1, sdpWithPort(10)), Calls{"active c [1: 1@192.0.2.1:10 3@192.0.2.1:20]"});

    // Each step changes one thing: the address, then just IP4 to IP6 with the same address text,
    // then the address, then just the suffix /2.
    for (const std::string connection : {"IP4 192.0.2.2", "IP6 192.0.2.2", "IP6 ff15::1", "IP6 ff15::1/2"}) {
        EXPECT_EQ(update(1, "c=IN " + connection + "\nm=audio 10 TCP *").size(), 1u) << connection;
    }
}

TEST_F(SessionService, KeepsEveryMediaEverSeenInNameOrder) {
    EXPECT_EQ(update(1, "m=video 30 RTP/AVP 96"), Calls{});
    EXPECT_EQ(update(1, "c=IN IP4 192.0.2.1\nm=video 30 RTP/AVP 96\nm=broken"), Calls{"active c [2: 1@192.0.2.1:30]"});
    // The entry with port 30 outlives an SDP that no longer has it, and the one with port 10 goes
    // before it although it came later.
    EXPECT_EQ(update(1, sdpWithPort(10)), Calls{"active c [1: 1@192.0.2.1:10] [1: 1@192.0.2.1:30]"});
}

TEST_F(SessionService, ClosingForgetsTheDialog) {
    update(1, sdpWithPort(10));
    service->closeTransaction("c");
    service->closeTransaction("unknown");
    EXPECT_EQ(reported(), (Calls{"closed c", "closed unknown"}));
    EXPECT_EQ(update(1, sdpWithPort(10)).size(), 1u);

    service->updateSessionContent("b", {}, kOwner);
    service->updateSessionContent("a", {}, kOtherOwner);
    service->updateSessionContent("z", {});
    service->closeAllTransaction(kOwner);
    service->closeAllTransaction(kOwner);
    // The order is by Call-ID and not by age, as c was opened before b. The second
    // closeAllTransaction found nothing left and adds no report.
    EXPECT_EQ(reported(), (Calls{"closed b", "closed c"})) << "the other connection's dialog stays";
    service->closeAllTransaction(kOtherOwner);
    EXPECT_EQ(reported(), Calls{"closed a"});
    service->closeTransaction("z");
    EXPECT_EQ(reported(), Calls{"closed z"}) << "a dialog of no connection ends by its Call-ID";
}

TEST_F(SessionService, ACloseEndsOnlyTheDialogsThatExistedWhenItWasCalled) {
    service->closeTransaction("c");
    EXPECT_EQ(update(1, sdpWithPort(10)), (Calls{"closed c", "active c [1: 1@192.0.2.1:10]"}));

    // An update before the close is reported, and one after it begins a new dialog under the same Call-ID.
    service->updateSessionContent("c", {{1, sdpWithPort(20)}}, kOwner);
    service->closeAllTransaction(kOwner);
    service->updateSessionContent("c", {{1, sdpWithPort(20)}}, kOwner);
    service->updateSessionContent("d", {{1, sdpWithPort(30)}}, kOwner);
    EXPECT_EQ(reported(), (Calls{"active c [1: 1@192.0.2.1:20]", "closed c", "active c [1: 1@192.0.2.1:20]",
                                 "active d [1: 1@192.0.2.1:30]"}));
    service->closeAllTransaction(kOwner);
    EXPECT_EQ(reported(), (Calls{"closed c", "closed d"}));
}

TEST_F(SessionService, TheSubscriberMayCallBack) {
    client->onCall = [&](const std::string& call) {
        subscribe(client);
        service->updateSessionContent("c", {}, kOwner);
        // An update without content still opens a dialog, so closing on every call would turn each
        // closed c into another one without end.
        if (call.starts_with("active")) {
            service->closeAllTransaction(kOwner);
        }
    };
    EXPECT_EQ(update(1, sdpWithPort(10)), (Calls{"active c [1: 1@192.0.2.1:10]", "closed c"}));
}

TEST_F(SessionService, AnEmptyListenerIsRefusedAndTheSubscriberStays) {
    EXPECT_EQ(subscribe(nullptr), StatusCode::kFailure);
    EXPECT_EQ(update(1, sdpWithPort(10)).size(), 1u);
}

TEST_F(SessionService, FollowsDialogsWhileTheSubscriberIsDead) {
    kill(*client);
    // The fixture's own reference is the last one, so the service has let go of the dead client.
    EXPECT_EQ(client.use_count(), 1);
    subscribe(client);
    EXPECT_EQ(client.use_count(), 1) << "dead before it could be watched";
    update(1, sdpWithPort(10));

    client = ndk::SharedRefBase::make<SessionClient>();
    EXPECT_EQ(subscribe(client), StatusCode::kSuccess);
    // Port 10 was already taken in while nobody listened, so it is no change for the new client.
    EXPECT_EQ(update(1, sdpWithPort(10)), Calls{});
    EXPECT_EQ(update(1, sdpWithPort(12)).size(), 1u);
}

TEST_F(SessionService, TheDeathOfAReplacedSubscriberLeavesTheNewOne) {
    for (int round = 0; round < 500; ++round) {
        binder::kill(*client);  // its notice races with the next subscription
        client = ndk::SharedRefBase::make<SessionClient>();
        subscribe(client);
        binder::waitForDeathNotices();
        // A notice that names no client must not remove the current one.
        ImsSessionServiceImpl::clientDiedCb(nullptr);
        // Closing is reported even for a dialog that was never opened, so it serves as a probe for
        // a live subscription.
        service->closeTransaction("c");
        ASSERT_EQ(reported(), Calls{"closed c"}) << round;
    }
}

}  // namespace
