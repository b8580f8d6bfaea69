#include <set>
#include <thread>

#include "support/CapabilityFixture.h"
#include "uce/UceServiceImpl.h"

namespace {

using clients::line;
using uce::HalLevel;
using uceaidlservice::UceStatusCode;

class RootService : public CapabilityFixture {
protected:
    void listen() {
        root->addUceListener(client, &status);
        loop.drain();
        client->calls.take();
    }

    void createBoth(const char* iccId = kIccId1) {
        root->createOptionsService(optionsClient, 1, iccId, &status);
        root->createPresenceService(presenceClient, 1, iccId, &status);
        loop.drain();
    }

    void expectBothRefused(const char* iccId, UceStatusCode expected) {
        root->createOptionsService(optionsClient, 1, iccId, &status);
        EXPECT_EQ(status.status, expected);
        root->createPresenceService(presenceClient, 1, iccId, &status);
        EXPECT_EQ(status.status, expected);
        loop.drain();
        EXPECT_EQ(optionsClient->calls.take(), Calls{});
        EXPECT_EQ(presenceClient->calls.take(), Calls{});
    }

    std::shared_ptr<OptionsServiceImpl> options() {
        std::shared_ptr<uceaidlservice::IOptionsService> service;
        root->getOptionsService(optionsClient->serviceHandle, &service);
        return std::static_pointer_cast<OptionsServiceImpl>(service);
    }

    std::shared_ptr<PresenceServiceImpl> presence() {
        std::shared_ptr<uceaidlservice::IPresenceService> service;
        root->getPresenceService(presenceClient->serviceHandle, &service);
        return std::static_pointer_cast<PresenceServiceImpl>(service);
    }

    void report(IndicationType type, eInstanceID2 instance, const std::vector<unsigned char>& payload) {
        RcsIpcIndication indication = makeIndication(instance, type);
        indication.setBufferData(payload);
        modem.deliver(indication);
    }

    const std::shared_ptr<clients::Root> client = make<clients::Root>();
    const std::shared_ptr<clients::SimOptions> optionsClient = make<clients::SimOptions>();
    const std::shared_ptr<clients::SimPresence> presenceClient = make<clients::SimPresence>();
    std::shared_ptr<UceServiceImpl> root = make<UceServiceImpl>(&loop, modem.proxy(), false);
    uceaidlservice::UceStatus status;
};

TEST_F(RootService, HandsOutServicesByHandleUntilTheyAreDestroyed) {
    createBoth(kIccId2);
    EXPECT_EQ(optionsClient->calls.take(), (Calls{"onOptionsCreated", "onServiceAvailable 0"}));
    EXPECT_EQ(presenceClient->calls.take(), (Calls{"onPresenceCreated", "onServiceAvailable 0"}));
    EXPECT_EQ(modem.takeOptionsClientNotices(), (Notices{{2, 1}}));
    const auto heldOptions = options();
    const auto heldPresence = presence();
    ASSERT_TRUE(heldOptions && heldPresence);
    EXPECT_TRUE(heldOptions->isOptionsEnabler(2));
    EXPECT_EQ(heldPresence->instanceId(), 2U);

    for (int time = 0; time < 2; ++time) {
        root->destroyOptionsService(optionsClient->serviceHandle);
        root->destroyPresenceService(presenceClient->serviceHandle);
    }
    loop.drain();
    EXPECT_FALSE(options() || presence());
    EXPECT_EQ(modem.takeOptionsClientNotices(), (Notices{{2, 0}}));
    EXPECT_EQ(modem.listenerCount(), 1U);
}

// A destroyed service that its client still holds takes no listener: nobody hears from it once the call returns.
TEST_F(RootService, ADestroyedServiceTellsNoListenerAddedAfterwards) {
    createBoth();
    const auto heldOptions = options();
    const auto heldPresence = presence();
    ASSERT_TRUE(heldOptions && heldPresence);
    optionsClient->calls.take();
    presenceClient->calls.take();

    root->destroyOptionsService(optionsClient->serviceHandle);
    root->destroyPresenceService(presenceClient->serviceHandle);
    const auto lateOptions = make<clients::SimOptions>();
    const auto latePresence = make<clients::SimPresence>();
    heldOptions->addListener(optionsClient->serviceHandle, lateOptions, 2, &status);
    heldPresence->addListener(presenceClient->serviceHandle, latePresence, 2, &status);
    loop.drain();
    for (auto* calls : {&optionsClient->calls, &lateOptions->calls, &presenceClient->calls, &latePresence->calls}) {
        EXPECT_EQ(calls->take(), Calls{});
    }
}

// A handle is all that a client needs to take a service, so no client may find another's from its own: handles are
// positive and unique, and neither an address nor near one another.
TEST_F(RootService, DrawsHandlesThatNoneCanFindFromItsOwn) {
    const auto first = make<OptionsServiceImpl>(1, modem.proxy(), &loop);
    const auto second = make<OptionsServiceImpl>(1, modem.proxy(), &loop);
    uce::ServiceTable<OptionsServiceImpl> table;
    std::set<int64_t> handles;
    for (int round = 0; round < 8; ++round) {
        for (const auto& service : {first, second}) {
            const int64_t handle = table.add(service, true, static_cast<uid_t>(handles.size())).value_or(0);
            const auto address = reinterpret_cast<intptr_t>(service.get());
            EXPECT_GT(handle, 0);
            EXPECT_NE(handle, address);
            EXPECT_NE(handle, address & 0x0FFFFFFF);
            EXPECT_TRUE(handles.insert(handle).second) << handle;
        }
    }
    // Sixteen random handles lie within 2^32 of one another by a chance of 2^-24 or so.
    for (auto next = std::next(handles.begin()); next != handles.end(); ++next) {
        EXPECT_GT(*next - *std::prev(next), int64_t{1} << 32);
    }
}

TEST_F(RootService, RefusesToCreateWhatCannotWork) {
    expectBothRefused("8901000000000000009", UceStatusCode::kFailure);
    modem.setSupportedServices(kSupportsConnections);
    expectBothRefused(kIccId1, UceStatusCode::kFailure);

    root.reset();
    root = make<UceServiceImpl>(&loop, modem.proxy(), true);
    expectBothRefused(kIccId1, UceStatusCode::kNotSupported);
    EXPECT_EQ(modem.listenerCount(), 0U);
}

TEST_F(RootService, PassesTheHalLevelToPresentAndFutureServices) {
    reportVersion("4.0");
    createBoth();
    EXPECT_EQ(options()->mHalLevel, HalLevel::k2_2);
    EXPECT_EQ(presence()->mHalLevel, HalLevel::k2_2);

    const struct {
        const char* version;
        HalLevel level;
    } cases[] = {{"5.1", HalLevel::k2_3}, {"4", HalLevel::k2_0}, {"3.0", HalLevel::k2_1}, {"", HalLevel::k2_0}};
    for (const auto& [version, level] : cases) {
        reportVersion(version, 2);
        EXPECT_EQ(options()->mHalLevel, level) << version;
        EXPECT_EQ(presence()->mHalLevel, level) << version;
    }
}

TEST_F(RootService, TellsANewListenerOfEverySimWithAService) {
    report(IndicationType::kInstanceStatus, 2, {1});
    root->addUceListener(client, &status);
    loop.drain();
    EXPECT_EQ(client->calls.take(), (Calls{line("onStatusChange", 16, kIccId1), line("onStatusChange", 15, kIccId2)}));

    modem.setSim(1, {kIccId1, true, false, false, 0, {}});
    root->addUceListener(client, &status);
    loop.drain();
    EXPECT_EQ(client->calls.take(), Calls{line("onStatusChange", 15, kIccId2)});
}

TEST_F(RootService, FollowsAnInstanceAndForgetsItsSimWhenItGoes) {
    listen();
    report(IndicationType::kInstanceStatus, 1, {1});
    report(IndicationType::kLinkLocalStatus, 1, {1});
    report(IndicationType::kInstanceStatus, 1, {0});
    report(IndicationType::kInstanceStatus, 1, {1});
    EXPECT_EQ(client->calls.take(), (Calls{line("onStatusChange", 15, kIccId1), line("onStatusChange", 1, kIccId1),
                                           line("onStatusChange", 16, kIccId1)}));
    EXPECT_EQ(modem.proxy().GetIccIdFOrInstance(1), "");
}

TEST_F(RootService, ReportsEveryCreatedInstanceDownOnce) {
    report(IndicationType::kInstanceStatus, 2, {1});
    listen();
    report(IndicationType::kLinkLocalStatus, 1, {0});
    EXPECT_EQ(client->calls.take(), Calls{line("onStatusChange", 16, kIccId2)});
    EXPECT_EQ(modem.proxy().GetIccIdFOrInstance(2), "");

    modem.insertSim(2, kIccId2);
    report(IndicationType::kLinkLocalStatus, 1, {0});
    EXPECT_EQ(client->calls.take(), Calls{});
}

TEST_F(RootService, ReportsAvailabilityOnlyOfAnActiveSimsCapabilityServices) {
    listen();
    reportAvailability(0, 1);
    EXPECT_EQ(client->calls.take(), Calls{line("onStatusChange", 15, kIccId1)});
    reportAvailability(1, 0);
    reportAvailability(0, 2);
    modem.setSim(1, {kIccId1, false, true, true, 0, {}});
    reportAvailability(0, 0);
    EXPECT_EQ(client->calls.take(), Calls{});
}

TEST_F(RootService, IgnoresMalformedMessagesAndAMissingListener) {
    listen();
    root->addUceListener(nullptr, &status);
    EXPECT_EQ(status.status, UceStatusCode::kFailure);
    root->createOptionsService(nullptr, 1, kIccId1, &status);
    root->createPresenceService(nullptr, 1, kIccId1, &status);
    loop.drain();
    modem.insertSim(3, "8901000000000000003");
    report(IndicationType::kInstanceStatus, 3, {1});

    sendNoise(*root, {IndicationType::kServiceAvailable, IndicationType::kLinkLocalStatus,
                      IndicationType::kInstanceStatus, IndicationType::kCardReady});
    EXPECT_EQ(client->calls.take(), Calls{line("onStatusChange", 15, kIccId2)});  // the other SIM's news is sound
}

// The client's process holds its root listener and the listeners of its services, which die with it.
TEST_F(RootService, EndsEveryServiceWhenItsClientDies) {
    listen();
    createBoth();
    const auto stillHeld = presence();
    binder::kill(*optionsClient);
    binder::kill(*presenceClient);
    kill(*client);
    EXPECT_FALSE(options() || presence());
    EXPECT_EQ(modem.takeOptionsClientNotices(), (Notices{{1, 1}, {1, 0}}));
    EXPECT_EQ(modem.listenerCount(), 1U);
    EXPECT_EQ(client.use_count(), 1);
    EXPECT_EQ(presenceClient.use_count(), 1);
}

TEST_F(RootService, CopesWithEventsQueuedBehindADeath) {
    for (ndk::ICInterface* dead :
         std::initializer_list<ndk::ICInterface*>{client.get(), optionsClient.get(), presenceClient.get()}) {
        binder::kill(*dead);
    }
    root->addUceListener(client, &status);
    createBoth();
    EXPECT_EQ(client.use_count(), 1);
    EXPECT_FALSE(options() || presence());
    EXPECT_EQ(modem.takeOptionsClientNotices(), (Notices{{1, 1}, {1, 0}}));
    EXPECT_EQ(optionsClient->calls.take(), Calls{});
    EXPECT_EQ(presenceClient->calls.take(), Calls{});
}

TEST_F(RootService, ServicesComeAndGoWhileTheModemTalks) {
    std::atomic<bool> done = false;
    std::thread talker([&] {
        while (!done) {
            reportVersion("5.0");
            reportAvailability(0);
            report(IndicationType::kInstanceStatus, 1, {1});
        }
    });
    for (int round = 0; round < 200; ++round) {
        listen();
        createBoth();
        options()->removeListener(0, 1, &status);
        root->destroyOptionsService(optionsClient->serviceHandle);
        root->destroyPresenceService(presenceClient->serviceHandle);
        loop.drain();
    }
    done = true;
    talker.join();
    EXPECT_EQ(modem.listenerCount(), 1U);
}

}  // namespace
