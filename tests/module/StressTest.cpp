// The sanitizers judge most of what happens here, and the test's time limit judges deadlocks.

#include <gtest/gtest.h>

#include "aidl/factoryaidlservice.h"
#include "aidl/uceaidlservice/Root.h"
#include "module/Storm.h"
#include "support/CapabilityClients.h"
#include "support/CmClients.h"
#include "support/FreshProcess.h"
#include "support/SessionClient.h"
#include "support/SipClients.h"

namespace {

using Ending = Storm::Ending;
using factoryaidlservice::IImsFactory;
using ndk::SharedRefBase;

constexpr const char* kContact = "tel:+15550100";

// An out-parameter whose value does not matter here.
struct Ignored {
    template <typename Value>
    operator Value*() const {
        static thread_local Value value{};
        return &value;
    }
};
constexpr Ignored kIgnored;

// However many services of an instance got it, the modem has one answer to each NOTIFY.
void expectEachAnsweredOnce(const Storm::Answers& answers) {
    EXPECT_FALSE(answers.empty());
    for (const auto& [notify, count] : answers) {
        EXPECT_EQ(count, 1) << "instance " << notify.first << ", transaction " << notify.second;
    }
}

void useSimServices(Storm& storm, const std::string& iccId, Ending ending) {
    using namespace uceaidlservice;
    const auto root = binder::findService<IUceService>();
    const auto presence = SharedRefBase::make<clients::SimPresence>();
    storm.live<IPresenceService>(
        presence, ending,
        [&] {
            root->createPresenceService(presence, 1, iccId, kIgnored);
            storm.waitForMainLoop();
            std::shared_ptr<IPresenceService> service;
            root->getPresenceService(presence->serviceHandle, &service);
            return service;
        },
        [](IPresenceService& service) {
            service.addListener(0, SharedRefBase::make<clients::SimPresence>(), 2, kIgnored);
            service.getContactCapability(0, kContact, 0, kIgnored);
            service.publishCapability(0, {}, 0, kIgnored);
            service.removeListener(0, 2, kIgnored);
        },
        [&](IPresenceService&) { root->destroyPresenceService(presence->serviceHandle); });

    const auto options = SharedRefBase::make<clients::SimOptions>();
    storm.live<IOptionsService>(
        options, ending,
        [&] {
            root->createOptionsService(options, 1, iccId, kIgnored);
            storm.waitForMainLoop();
            std::shared_ptr<IOptionsService> service;
            root->getOptionsService(options->serviceHandle, &service);
            return service;
        },
        [](IOptionsService& service) {
            service.getContactCapability(0, kContact, 0, kIgnored);
            service.responseIncomingOptions(0, 1, 200, "OK", "", {}, 0, kIgnored);
        },
        [&](IOptionsService&) { root->destroyOptionsService(options->serviceHandle); });
}

void useConnectionManager(Storm& storm, const std::string& iccId, Ending ending) {
    using namespace imscmaidlservice;
    const auto manager = binder::findService<IImsCmService>();
    const auto owner = SharedRefBase::make<CmServiceClient>();
    manager->InitializeService(iccId, owner, 0, kIgnored, kIgnored);
    storm.waitForMainLoop();
    manager->triggerRegistration(owner->handle, 0, kIgnored);

    const auto client = SharedRefBase::make<CmConnectionClient>();
    ConnectionInfo info;
    storm.live<IImsCMConnection>(
        client, ending,
        [&] {
            manager->createConnection(owner->handle, client, "tag", &info);
            return std::move(info.connection);
        },
        [](IImsCMConnection& connection) {
            connection.addListener(SharedRefBase::make<CmConnectionClient>(), kIgnored, kIgnored);
            connection.sendMessage({{}, {{OutgoingMessage::kBytesKey, {'x'}}}}, 0, kIgnored);
            connection.setStatus("tag", 0, kIgnored);
        },
        [&](IImsCMConnection&) { manager->closeConnection(owner->handle, info.connectionHandle, kIgnored); });
    if (ending == Ending::kDie) {
        binder::kill(*owner);
    } else if (ending != Ending::kAbandon) {
        manager->closeService(owner->handle, kIgnored);
    }
}

TEST(Stress, SeparateRegistrationsSurviveRacingClients) {
    runInFreshProcess([] {
        Storm& storm = Storm::start(false);
        storm.run([&](int number, Ending ending) {
            // The rounds that the threads play at the same time share a SIM, so that its services have several
            // clients at once; the next rounds take the next SIM, away from the services that were left behind.
            const int instance = 1 + (number - 1) % Storm::kRoundsEach;
            const std::string iccId = "sim" + std::to_string(instance);
            storm.modem().insertSim(instance, iccId);
            storm.aimAt(instance);

            const auto rootClient = SharedRefBase::make<clients::Root>();
            binder::findService<uceaidlservice::IUceService>()->addUceListener(rootClient, kIgnored);
            useSimServices(storm, iccId, ending);
            useConnectionManager(storm, iccId, ending);
            if (number % 10 == 0) {
                binder::kill(*rootClient);  // takes every client's capability services with it
            }
        });

        expectEachAnsweredOnce(storm.answers());
    });
}

// Notes each NOTIFY that its service hands over, even once it is dead.
class CountingPresenceClient final : public clients::SlotPresence {
public:
    CountingPresenceClient(Inbox<std::pair<int, std::string>>& deliveries, int number)
        : mDeliveries(deliveries), mNumber(number) {}

    ndk::ScopedAStatus onSubscriptionInfoReceived(int64_t userData, const rcsuceaidlservice::SubscriptionStatus& status,
                                                  const std::vector<rcsuceaidlservice::SubscriptionInfo>& contacts,
                                                  bool isList) override {
        mDeliveries.add({mNumber, contacts.at(0).presentityUri});
        return SlotPresence::onSubscriptionInfoReceived(userData, status, contacts, isList);
    }

private:
    Inbox<std::pair<int, std::string>>& mDeliveries;
    const int mNumber;
};

template <typename Service, typename Create, typename... Listener>
std::shared_ptr<Service> fromFactory(Create create, int slot, const Listener&... listener) {
    std::shared_ptr<Service> service;
    std::invoke(create, binder::findService<IImsFactory>(), slot, listener..., kIgnored, &service);
    EXPECT_NE(service, nullptr);
    return service;
}

void useSlotServices(Storm& storm, int slot, const std::shared_ptr<CountingPresenceClient>& presence, Ending ending) {
    using namespace rcsuceaidlservice;
    storm.live<IPresenceService>(
        presence, ending,
        [&] { return fromFactory<IPresenceService>(&IImsFactory::createPresenceService, slot, presence); },
        [](IPresenceService& service) {
            service.getContactCapability({kContact}, 0, kIgnored);
            service.publishCapability(sample::pidf(kContact, ""), 0, kIgnored);
        },
        [](IPresenceService& service) { service.closeService(kIgnored); });

    const auto options = SharedRefBase::make<clients::SlotOptions>();
    storm.live<IOptionsService>(
        options, ending,
        [&] { return fromFactory<IOptionsService>(&IImsFactory::createOptionsService, slot, options); },
        [](IOptionsService& service) {
            service.getContactCapability(kContact, {}, 0, kIgnored);
            service.respondToIncomingOptions(1, {}, {}, 0, kIgnored);
        },
        [](IOptionsService& service) { service.closeService(kIgnored); });
}

void useTransport(Storm& storm, int slot, Ending ending) {
    using namespace rcssipaidlservice;
    const auto subscriber = SharedRefBase::make<SessionClient>();
    fromFactory<connectionaidlservice::IConnectionService>(&IImsFactory::createConnectionService, slot)
        ->subscribeForSessionUpdate(subscriber, kIgnored);

    const auto owner = SharedRefBase::make<SipTransportClient>();
    storm.live<ISipTransportService>(
        owner, ending,
        [&] {
            const auto transport =
                fromFactory<ISipTransportService>(&IImsFactory::createRcsSipTransportService, slot, owner);
            const auto client = SharedRefBase::make<SipConnectionClient>();
            SipConnectionInfo info;
            storm.live<ISipConnection>(
                client, ending,
                [&] {
                    transport->createConnection(client, "tag;", 0, &info, kIgnored);
                    return std::move(info.connection);
                },
                [](ISipConnection& connection) {
                    connection.sendMessage({{}, {'x'}}, 0, kIgnored);
                    connection.updateSessionContent("call", {{1, sdpWithPort(5000)}}, kIgnored);
                    connection.closeTransaction("call", 0, kIgnored);
                },
                [&](ISipConnection&) { transport->closeConnection(info.handle, {}, 0, kIgnored); });
            return transport;
        },
        [](ISipTransportService& transport) {
            SipConnectionInfo info;
            transport.createConnection(SharedRefBase::make<SipConnectionClient>(), "", 0, &info, kIgnored);
            transport.triggerRegistration(0, kIgnored);
        },
        [](ISipTransportService& transport) { transport.clearSipTransportService(kIgnored); });
    if (ending == Ending::kDie) {
        binder::kill(*subscriber);
    }
}

TEST(Stress, ASingleRegistrationSurvivesRacingClients) {
    runInFreshProcess([] {
        Storm& storm = Storm::start(true);
        storm.modem().insertSim(1, "sim1");
        storm.modem().insertSim(2, "sim2");
        Inbox<std::pair<int, std::string>> deliveries;
        storm.run([&](int number, Ending ending) {
            const int slot = 1 + number % 2;
            storm.aimAt(slot);
            useSlotServices(storm, slot, SharedRefBase::make<CountingPresenceClient>(deliveries, number), ending);
            useTransport(storm, slot, ending);
        });

        // Several services share a slot. None hands a NOTIFY over twice, and each NOTIFY that one of them hands
        // over has been answered.
        const auto all = deliveries.all();
        EXPECT_FALSE(all.empty());
        EXPECT_EQ(std::set(all.begin(), all.end()).size(), all.size());
        const Storm::Answers answers = storm.answers();
        expectEachAnsweredOnce(answers);
        std::set<std::string> answered;
        for (const auto& [notify, count] : answers) {
            answered.insert(std::to_string(notify.second));
        }
        for (const auto& [client, transaction] : all) {
            EXPECT_TRUE(answered.contains(transaction)) << "transaction " << transaction;
        }
    });
}

}  // namespace
