// Each client's bounded share of what the capability services of all clients draw from, through the started module's
// binder interfaces: its services, the listeners of a service and a service's open requests. What passes the share
// is refused with the failure status and a log line, and costs no other client anything.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "binder/BinderControl.h"
#include "module/SharedScene.h"
#include "support/FreshProcess.h"
#include "support/LogCapture.h"
#include "uce/ModemClient.h"
#include "uce/OptionsServiceImpl.h"
#include "uce/ServiceTable.h"
#include "uce/SimService.h"
#include "uce/SlotService.h"

namespace {

using namespace scene;
using uceaidlservice::UceStatusCode;

constexpr uid_t kApp = 10001;
constexpr uid_t kOtherApp = 10002;
constexpr size_t kSimShare = uce::ServiceTable<OptionsServiceImpl>::kServicesPerClient;
constexpr size_t kSlotShare = uce::SlotManager::kServicesPerClient;

template <typename Listener>
using Create = std::function<bool(uid_t app, const std::shared_ptr<Listener>& listener)>;

// `app` makes its share of services, each with a listener of its own, and is refused the next, which another app
// still gets. Once `app` gives one up by `release`, it gets one again.
template <typename Listener>
void expectAShareOfServices(ModemControl& modem, size_t share, const Create<Listener>& create,
                            const std::function<void(const std::shared_ptr<Listener>&)>& release) {
    const LogCapture log;
    std::vector<std::shared_ptr<Listener>> made;
    for (size_t i = 0; i < share; ++i) {
        made.push_back(make<Listener>());
        EXPECT_TRUE(create(kApp, made.back())) << i;
    }
    const auto refused = make<Listener>();
    EXPECT_FALSE(create(kApp, refused));
    EXPECT_EQ(log.count("holds its " + std::to_string(share) + " services"), 1U);
    EXPECT_TRUE(create(kOtherApp, make<Listener>()));
    settle(modem);
    EXPECT_EQ(refused->calls.take(), Calls{});

    release(made.front());
    settle(modem);
    EXPECT_TRUE(create(kApp, refused));
}

// The same for the services of a SIM, which the root makes by `create` and ends by `destroy`.
template <typename Listener, typename Create, typename Destroy>
void expectAShareOfSimServices(ModemControl& modem, uceaidlservice::IUceService& root, Create create, Destroy destroy) {
    expectAShareOfServices<Listener>(
        modem, kSimShare,
        [&](uid_t app, const std::shared_ptr<Listener>& listener) {
            const binder::CallingUid as(app);
            uceaidlservice::UceStatus status;
            std::invoke(create, root, listener, 1, kIccId, &status);
            return status.status == UceStatusCode::kSuccess;
        },
        [&](const std::shared_ptr<Listener>& listener) { std::invoke(destroy, root, listener->serviceHandle); });
}

TEST(ClientShares, AClientHoldsABoundedShareOfEachKindOfSimService) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(false);
        const auto root = binder::findService<uceaidlservice::IUceService>();
        using Root = uceaidlservice::IUceService;
        expectAShareOfSimServices<clients::SimOptions>(modem, *root, &Root::createOptionsService,
                                                       &Root::destroyOptionsService);
        expectAShareOfSimServices<clients::SimPresence>(modem, *root, &Root::createPresenceService,
                                                        &Root::destroyPresenceService);
    });
}

// A service that its client closes, or lets go of, leaves the client's share.
TEST(ClientShares, AClientHoldsABoundedShareOfEachKindOfSlotService) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(true);
        std::vector<std::shared_ptr<ndk::ICInterface>> held;
        const auto create = [&](auto method, uid_t app, const auto& listener) {
            const binder::CallingUid as(app);
            factoryaidlservice::ResultStatus result{};
            typename decltype(method)::Service service;
            std::invoke(method.create, binder::findService<IImsFactory>(), kInstance, listener, &result, &service);
            EXPECT_EQ(result == factoryaidlservice::ResultStatus::kSuccess, service != nullptr);
            if (service != nullptr) {
                held.push_back(service);
            }
            return service != nullptr;
        };
        struct Options {
            using Service = std::shared_ptr<rcsuceaidlservice::IOptionsService>;
            decltype(&IImsFactory::createOptionsService) create = &IImsFactory::createOptionsService;
        };
        struct Presence {
            using Service = std::shared_ptr<rcsuceaidlservice::IPresenceService>;
            decltype(&IImsFactory::createPresenceService) create = &IImsFactory::createPresenceService;
        };
        // The first that an app made is closed; the first of the next kind is let go of.
        expectAShareOfServices<clients::SlotOptions>(
            modem, kSlotShare, [&](uid_t app, const auto& listener) { return create(Options{}, app, listener); },
            [&](const auto&) {
                rcsuceaidlservice::UceStatusCode status{};
                std::static_pointer_cast<rcsuceaidlservice::IOptionsService>(held.front())->closeService(&status);
            });
        held.clear();
        expectAShareOfServices<clients::SlotPresence>(
            modem, kSlotShare, [&](uid_t app, const auto& listener) { return create(Presence{}, app, listener); },
            [&](const auto&) { held.erase(held.begin()); });
    });
}

// Past its share a listener is refused, so that however many a client adds, each add calls at most the share.
TEST(ClientShares, ASimServiceTakesABoundedShareOfListeners) {
    runInFreshProcess([] {
        Scene<SimClient> scene(false, 1);
        const LogCapture log;
        SimClient& client = *scene.clients[0];
        constexpr auto kShare =
            static_cast<int64_t>(uce::SimService<uceaidlservice::IPresenceListener>::kListenersPerService);
        constexpr int64_t kAdds = 100;
        std::vector<std::shared_ptr<clients::SimPresence>> presence{client.presence};
        std::vector<std::shared_ptr<clients::SimOptions>> options{client.options};
        uceaidlservice::UceStatus status;
        for (int64_t handle = 2; handle <= kAdds; ++handle) {
            presence.push_back(make<clients::SimPresence>());
            client.presenceService->addListener(0, presence.back(), handle, &status);
            EXPECT_EQ(status.status, handle <= kShare ? UceStatusCode::kSuccess : UceStatusCode::kFailure) << handle;
            options.push_back(make<clients::SimOptions>());
            client.optionsService->addListener(0, options.back(), handle, &status);
            EXPECT_EQ(status.status, handle <= kShare ? UceStatusCode::kSuccess : UceStatusCode::kFailure) << handle;
        }
        EXPECT_EQ(log.count("listeners"), static_cast<size_t>(2 * (kAdds - kShare)));
        settle(scene.modem);
        // The presence listeners hear anew of the service with each add: kShare - 1 adds, to 2 ... kShare listeners.
        size_t calls = 0;
        for (const auto& listener : presence) {
            calls += listener->calls.take().size();
        }
        EXPECT_EQ(calls, static_cast<size_t>(kShare * (kShare + 1) / 2 - 1));
        scene.modem.deliver(with(makeIndication(kInstance, IndicationType::kServiceAvailable),
                                 UCE_IND_SERVICEAVAILABLE{UCE_IND_SERVICEAVAILABLE::Status::kUnavailable, {}}));
        scene.modem.waitUntilIdle();
        for (int64_t handle = 1; handle <= kAdds; ++handle) {
            const Calls expected = handle <= kShare ? Calls{"onServiceUnavailable 0"} : Calls{};
            EXPECT_EQ(options[handle - 1]->calls.take(), expected) << handle;
        }
    });
}

// A query that its service refuses, having as many requests open as it may, changes nothing: an earlier query of the
// same user data goes on with its contact.
TEST(ClientShares, ASlotServiceTakesABoundedShareOfOpenRequests) {
    runInFreshProcess([] {
        Scene<SlotClient> scene(true, 1);
        ModemControl& modem = scene.modem;
        SlotClient& client = *scene.clients[0];
        rcsuceaidlservice::UceStatusCode status{};
        constexpr int64_t kUserData = 5;
        client.optionsService->getContactCapability(kBob, {}, kUserData, &status);
        const RcsIpcMessage first = scene.sent(ClientCmdId::kSetMyCdInfo);
        for (size_t open = 1; open < uce::ModemClient::kOpenRequestsPerService; ++open) {
            client.optionsService->getContactCapability(kBob, {}, kUserData + static_cast<int64_t>(open), &status);
            EXPECT_EQ(status, rcsuceaidlservice::UceStatusCode::kAccepted);
        }
        modem.takeRequests();
        client.optionsService->getContactCapability("sip:eve@example.com", {}, kUserData, &status);
        EXPECT_EQ(status, rcsuceaidlservice::UceStatusCode::kFailure);
        EXPECT_EQ(takeRequests(modem, ClientCmdId::kSetMyCdInfo).size(), 0U);

        modem.deliver(responseTo(first));
        const RcsIpcMessage query = scene.sent(ClientCmdId::kRequestContactCdInfo);
        EXPECT_EQ(query.record<ContactQueryCommand>()->uris, std::vector<std::string>{kBob});
    });
}

// Per slot, a service that its client lets go of without closing it ends, as a closed one does.
TEST(ClientShares, ASlotServiceThatItsClientLetsGoOfEnds) {
    runInFreshProcess([] {
        Scene<SlotClient> scene(true, 1);
        ModemControl& modem = scene.modem;
        SlotClient& client = *scene.clients[0];
        const std::weak_ptr<rcsuceaidlservice::IOptionsService> options = client.optionsService;
        const std::weak_ptr<rcsuceaidlservice::IPresenceService> presence = client.presenceService;
        client.optionsService.reset();
        client.presenceService.reset();
        settle(modem);
        EXPECT_TRUE(options.expired());
        EXPECT_TRUE(presence.expired());
        EXPECT_EQ(modem.takeOptionsClientNotices(), (Notices{{kInstance, 0}}));
        modem.deliver(with(makeIndication(kInstance, IndicationType::kServiceAvailable),
                           UCE_IND_SERVICEAVAILABLE{UCE_IND_SERVICEAVAILABLE::Status::kUnavailable, {}}));
        sendIncomingOptions(modem, 9);
        settle(modem);
        EXPECT_EQ(client.heard(), Calls{});
        EXPECT_EQ(optionsAnswers(modem), (std::vector<std::pair<uint32_t, uint16_t>>{{9, 200}}));
    });
}

}  // namespace
