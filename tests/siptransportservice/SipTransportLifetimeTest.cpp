/*
 * Checks how long services, connections and their handles live when clients die, are replaced, or
 * let go in the middle of a callback. Tests hold a service by weak pointer where they ask whether
 * something else keeps it alive, and drop the fixture's own reference where it would hide the
 * answer. A request that the modem has not answered yet still counts after its service is gone: it
 * holds the handle tag and the client's place until the answer comes. The last test runs all this
 * against a second thread.
 */
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "SipTransportFixture.h"
#include "connection/HandleTable.h"
#include "connection/HandleTag.h"

using namespace rcssipaidlservice;

namespace {

class SipTransportLifetime : public SipTransportFixture {
protected:
    static std::shared_ptr<SipTransportClient> newClient() { return ndk::SharedRefBase::make<SipTransportClient>(); }
};

TEST_F(SipTransportLifetime, AnInactiveSubscriptionIsNotReportedAsAvailable) {
    modem.setSim(2, {});
    const auto second = newClient();
    createService(2, second);
    loop.drain();
    EXPECT_EQ(second->calls.take(), Calls{});
}

TEST_F(SipTransportLifetime, AClientsDeathClosesItsConnectionsSilentlyAndSparesTheOtherSlot) {
    // Weak, so that the test itself does not keep the other slot's service alive and the expired()
    // check below means something.
    const std::weak_ptr other = createService(2, newClient());
    const Connection opened = open(7);
    // Without this the fixture's reference would keep the service alive past its client's death.
    service.reset();
    // A null client matches no service, so connection 7 must stay open.
    manager->handleClientDied(nullptr);
    EXPECT_TRUE(nothingSent());

    kill(*client);
    EXPECT_EQ(closed(), std::vector<uint64_t>{7});
    EXPECT_EQ(opened.calls(), Calls{});
    EXPECT_FALSE(other.expired());
    EXPECT_EQ(modem.listenerCount(), 2u) << "the other service, and the manager for the answers still to come";
}

TEST_F(SipTransportLifetime, AQueuedEventKeepsAReplacedServiceAlive) {
    const Connection refused = request("");
    // The new service is made before the old reference is handed out, and the weak pointer keeps
    // nothing, so from here on only the queued refusal holds the old service.
    const std::weak_ptr replaced = std::exchange(service, createService(kSlot, newClient()));
    EXPECT_FALSE(replaced.expired());
    loop.drain();
    EXPECT_EQ(refused.calls(), Calls{"created 3 { 204}"});
    EXPECT_TRUE(replaced.expired());
}

TEST_F(SipTransportLifetime, ClientsMayCallBackAndLetGoInsideCallbacks) {
    const Connection first = open(7);
    const Connection second = open(8);
    createService(kSlot, newClient());  // the client now holds the only reference
    // The calls nest: the event clears the service, which reports the first connection destroyed,
    // and inside that callback the second one is closed and the test's reference dropped. The
    // service must outlive the clearing that is still running on it.
    first.client->onCall = [&](const std::string& call) {
        Status inner{};
        if (call.starts_with("event")) {
            service->clearSipTransportService(&inner);
        } else {
            service->closeConnection(second.handle, ReasonCode{}, 0, &inner);
            service.reset();
        }
    };
    service->triggerRegistration(0, &status);
    modem.deliver(responseTo(sent()));
    EXPECT_EQ(closed(), (std::vector<uint64_t>{7, 8}));
    EXPECT_EQ(client->calls.take(), Calls{"command 0 0"});
    EXPECT_EQ(modem.listenerCount(), 2u) << "the other service, and the manager for the answers still to come";
}

// One client that holds as many services as it may leaves the handle tags to the others; a service that it lets go
// counts until the answers that its connections await have come.
TEST_F(SipTransportLifetime, AClientThatHoldsEveryServiceItMayLeavesTheOthersTheirs) {
    // The fixture's service belongs to the same client and so counts towards the limit.
    std::vector<std::shared_ptr<ISipTransportService>> held{service};
    for (int i = 0; i < 300; ++i) {
        if (auto more = createService(kSlot, client)) {
            held.push_back(std::move(more));
        }
    }
    EXPECT_EQ(held.size(), ImsSipTransportManager::kServicesPerClient);
    EXPECT_TRUE(log.contains("createInstance refused, client["));
    EXPECT_TRUE(log.contains("ImsFactoryImpl createRcsSipTransportService createInstance Not Supported"));

    const auto otherService = createService(kSlot, newClient());
    ASSERT_NE(otherService, nullptr);
    Connection other;
    otherService->createConnection(other.client, "tag;", 0, &other, &status);
    EXPECT_NE(other.handle, 0);
    // Takes the other client's verification away, so that sent() below finds exactly one request.
    modem.takeRequests();

    Connection waiting;
    held.back()->createConnection(waiting.client, "tag;", 0, &waiting, &status);
    const RcsIpcMessage verification = sent();
    loop.drain();  // the events that keep the services alive
    held.pop_back();
    EXPECT_EQ(createService(kSlot, client), nullptr);
    modem.deliver(with(responseTo(verification), std::string()));
    EXPECT_NE(createService(kSlot, client), nullptr);
}

// Whether a table made now could have `tag`, which a gone service's handles carry.
bool tagIsFree(uint8_t tag) {
    // Holds on to each tag it draws, so that the next draw gives a different one, until `tag`
    // turns up or none is left. An empty value compares unequal to `tag`, and the return gives all
    // of them back.
    std::vector<std::unique_ptr<connection::HandleTag>> free;
    do {
        free.push_back(std::make_unique<connection::HandleTag>());
    } while (free.back()->value().has_value() && free.back()->value() != tag);
    return free.back()->value() == tag;
}

TEST_F(SipTransportLifetime, AGoneServicesHandleStaysTakenUntilTheAnswerToItsOwnRequestAlthoughAnEarlierOneNamedIt) {
    // The modem refuses every tag of the first connection, whose handle the next one then gets.
    const Connection refused = request("tagA;");
    modem.deliver(with(responseTo(sent()), std::string("tagA;")));
    EXPECT_EQ(refused.calls(), Calls{"created 1 {tagA; 100}"});
    // With all its tags refused, no creation is pending for this connection, so its handle is free
    // for the next one at once.
    service->closeConnection(refused.handle, ReasonCode{}, 0, &status);
    const Connection next = request("tagA;");
    EXPECT_EQ(next.handle, refused.handle);
    const RcsIpcMessage verification = sent();

    // Its service goes with its client before the answer, the refusal being the last answer that the modem gave.
    service.reset();
    kill(*client);
    // Dividing by the number of handles per owner strips the connection's part and leaves the tag
    // of the service.
    const auto tag = static_cast<uint8_t>(next.handle / connection::kHandlesPerOwner);
    EXPECT_FALSE(tagIsFree(tag));
    modem.deliver(with(responseTo(verification), std::string()));
    EXPECT_TRUE(nothingSent()) << "no creation for it";
    EXPECT_TRUE(tagIsFree(tag));
    EXPECT_EQ(next.calls(), Calls{});
}

TEST_F(SipTransportLifetime, ServicesComeAndGoWhileTheModemTalksAndClientsDie) {
    // Each answer carries both an empty text and a handle, so the same one serves a verification,
    // which reads the text, and a creation, which reads the handle.
    modem.onRequest([this](const RcsIpcMessage& message) {
        modem.send(with(with(responseTo(message), std::string()), uint64_t{7}));
    });
    std::atomic<bool> done = false;
    std::thread chatter([&] {
        while (!done) {
            modem.deliver(with(makeIndication(kSlot, IndicationType::kIncomingMessage, 7), CM_INCOMING_MESSAGE{}));
        }
    });
    // Stopping at the first failure also keeps the next round from using a null service.
    for (int round = 0; round < 200 && !HasFailure(); ++round) {
        const Connection dropped = request("tag;");
        service->closeConnection(dropped.handle, ReasonCode{}, 0, &status);
        request("tag;").connection->closeAllTransactions(0, &status);

        binder::kill(*client);  // its notice races with the slot's next client
        client = newClient();
        // Held weakly across the death notice: if the notice for the old client took down its
        // successor too, lock() would give null.
        const std::weak_ptr next = createService(kSlot, client);
        binder::waitForDeathNotices();
        loop.drain();
        service = next.lock();
        EXPECT_NE(service, nullptr) << round;
    }
    done = true;
    // Joined before `done` goes out of scope, because the thread reads it, and before the request
    // handler is taken away.
    chatter.join();
    modem.onRequest(nullptr);
    modem.waitUntilIdle();
}

}  // namespace
