/*
 * Sets up a SIP transport service and lets a test play both its client and the modem. Opening a
 * connection takes two exchanges: the modem answers a verification with the tags that it refuses,
 * then a creation with its own handle. Helpers that look at requests or calls remove them, so the
 * order of looks matters. The members are initialised from top to bottom, and the service needs
 * both the manager and the client before it.
 */
#pragma once

#include "binder/BinderControl.h"
#include "modem/Connections.h"
#include "siptransportservice/ImsSipTransportManager.h"
#include "support/ServiceFixture.h"
#include "support/SipClients.h"

using Calls = std::vector<std::string>;
using Status = rcssipaidlservice::SipTransportStatusCode;

// A transport service on slot 1, whose first status has been taken.
class SipTransportFixture : public ServiceFixture {
protected:
    static constexpr int kSlot = 1;

    struct Connection : rcssipaidlservice::SipConnectionInfo {
        Calls calls() const { return client->calls.take(); }
        std::shared_ptr<SipConnectionClient> client = ndk::SharedRefBase::make<SipConnectionClient>();
    };

    // The first status waits in the loop; left there, it would turn up among the calls that a test
    // compares later.
    SipTransportFixture() {
        loop.drain();
        EXPECT_EQ(client->calls.take(), Calls{"status 0"});
    }

    std::shared_ptr<rcssipaidlservice::ISipTransportService> createService(
        int slot, const std::shared_ptr<SipTransportClient>& listener) {
        factoryaidlservice::ResultStatus result{};
        std::shared_ptr<rcssipaidlservice::ISipTransportService> created;
        // Stays in scope until the return, so the factory call runs under the listener's uid, or 0
        // without a listener.
        const binder::CallingUid caller(listener != nullptr ? listener->uid : 0);
        factory->createRcsSipTransportService(slot, listener, &result, &created);
        return created;
    }

    Connection request(const std::string& featureTags) {
        Connection created;
        // The service fills in only the base part of `created`, so the client beside it is kept.
        service->createConnection(created.client, featureTags, 0, &created, &status);
        return created;
    }

    // A connection that the modem knows as `modemHandle`.
    Connection open(uint64_t modemHandle) {
        Connection created = request("tag;");
        // The empty text means that no tag is refused, so creation follows for all of them.
        modem.deliver(with(responseTo(sent()), std::string()));
        modem.deliver(with(responseTo(sent()), modemHandle));
        EXPECT_EQ(created.calls(), Calls{"created 0"});
        return created;
    }

    // The one request made since the last look.
    RcsIpcMessage sent() {
        const auto requests = modem.takeRequests();
        EXPECT_EQ(requests.size(), 1u);
        // A missing request fails the test but yields a default message, as front() on an empty
        // vector is undefined.
        RcsIpcMessage only = requests.empty() ? RcsIpcMessage() : requests.front();
        EXPECT_EQ(only.getInstanceId(), kSlot);
        return only;
    }

    template <typename Command>
    static Command commandOf(const RcsIpcMessage& message) {
        const Command* command = message.record<Command>();
        EXPECT_NE(command, nullptr);
        return command != nullptr ? *command : Command();
    }

    bool nothingSent() { return modem.takeRequests().empty(); }

    // The modem handles of the connections closed since the last look.
    std::vector<uint64_t> closed() {
        std::vector<uint64_t> handles;
        for (const RcsIpcMessage& message : modem.takeRequests()) {
            // A request of another kind among them fails the test in commandOf().
            handles.push_back(commandOf<CloseConnectionCommand>(message).modemHandle);
        }
        return handles;
    }

    ImsSipTransportManager* manager = new ImsSipTransportManager(&loop);  // the factory owns it
    std::shared_ptr<SipTransportClient> client = ndk::SharedRefBase::make<SipTransportClient>();
    std::shared_ptr<rcssipaidlservice::ISipTransportService> service = createService(kSlot, client);
    Status status{};
};
