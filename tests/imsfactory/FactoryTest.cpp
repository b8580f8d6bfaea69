/*
 * Checks a factory that hands out services made by creatables, which register themselves under a
 * method name when constructed. A call passes the checks of its arguments, of the start mode and
 * of the modem version before a creatable is looked up and asked for an instance. The factory owns
 * the creatables it accepts, so the tests create them with a bare `new` and keep pointers just to
 * inspect them. The last tests run calls against changes made on another thread.
 */
#include <future>
#include <thread>

#include "support/CapabilityClients.h"
#include "support/ServiceFixture.h"
#include "support/SipClients.h"

namespace {

using factoryaidlservice::ResultStatus;
using ndk::SharedRefBase;

// A creatable that returns a product the test can compare or set to null, and keeps the parameters
// of its last call. It counts destructions across all its objects, so a test resets the count
// before relying on it.
class Creatable final : public ImsCreatableImpl {
public:
    using ImsCreatableImpl::ImsCreatableImpl;
    ~Creatable() override { ++destroyed; }

    std::shared_ptr<ndk::ICInterface> createInstance(const CreatableParams& params) override {
        lastParams = params;
        return product;
    }

    using ImsCreatableImpl::mRegistered;
    using ImsCreatableImpl::mSecondRegistered;

    static inline int destroyed = 0;
    std::shared_ptr<ndk::ICInterface> product = SharedRefBase::make<configaidlservice::BnConfigService>();
    CreatableParams lastParams;
};

class Factory : public ServiceFixture {
protected:
    // Also checks for each call that a service comes back exactly when the status is success.
    // `service` keeps its value between calls, so a refusal after a success has to clear it.
    ResultStatus createConfig(int slot, bool withListener = true) {
        ResultStatus status{};
        EXPECT_TRUE(factory->createConfigService(slot, withListener ? listener : nullptr, &status, &service).isOk());
        EXPECT_EQ(service != nullptr, status == ResultStatus::kSuccess);
        return status;
    }

    const std::shared_ptr<configaidlservice::IConfigServiceListener> listener =
        SharedRefBase::make<configaidlservice::BnConfigServiceListener>();
    std::shared_ptr<configaidlservice::IConfigService> service;
};

TEST_F(Factory, HandsOutWhatTheCreatableMakesForAValidCall) {
    // Nothing is registered under the name yet, so a valid call is not supported. Constructing the
    // creatable below is enough to change that.
    EXPECT_EQ(createConfig(2), ResultStatus::kNotSupported);
    auto* creatable = new Creatable("createConfigService");
    EXPECT_EQ(createConfig(2), ResultStatus::kSuccess);
    EXPECT_EQ(service, creatable->product);
    EXPECT_EQ(creatable->lastParams.listener, listener);
    EXPECT_EQ(creatable->lastParams.slotId, 2);

    // Slots count from 1, so 0 is refused as well as -1 and 3.
    for (const int slot : {-1, 0, 3}) {
        EXPECT_EQ(createConfig(slot), ResultStatus::kInvalidInput);
    }
    EXPECT_EQ(createConfig(1, false), ResultStatus::kInvalidInput);

    // A creatable that yields nothing counts as not supported, though it is registered and the
    // call is valid.
    creatable->product = nullptr;
    log.clear();
    EXPECT_EQ(createConfig(1), ResultStatus::kNotSupported);
    EXPECT_TRUE(log.contains("ImsFactoryImpl createConfigService createInstance Not Supported"));
}

TEST_F(Factory, RefusesUntilStartedInSingleRegistrationMode) {
    factory = ImsFactoryImpl::getImsFacoryServiceInstance();
    // Creatables register with the factory this points to, so it must be set before the next one
    // is constructed.
    ImsCreatableImpl::mImsFactoryImpl = factory.get();
    new Creatable("createConfigService");

    binder::failNextRegistration("vendor.veko.ims.factoryaidlservice.IImsFactory/default");
    // A failed registration must leave the factory refusing, as if it had not been started.
    EXPECT_FALSE(factory->start(true));
    EXPECT_EQ(createConfig(1), ResultStatus::kNotSupported);
    // Starting outside single registration mode succeeds, but calls are still refused.
    EXPECT_TRUE(factory->start(false));
    EXPECT_EQ(createConfig(1), ResultStatus::kNotSupported);
    // The missing listener is reported before the mode is considered, so the caller learns of its
    // own mistake first.
    EXPECT_EQ(createConfig(1, false), ResultStatus::kInvalidInput);
    EXPECT_TRUE(factory->start(true));
    EXPECT_EQ(createConfig(1), ResultStatus::kSuccess);

    EXPECT_EQ(binder::findService<factoryaidlservice::IImsFactory>(), factory);
    EXPECT_EQ(binder::threadPool().maxThreads, 1U);
}

// With no creatable registered and no such slot, only a call that passes the version's gate complains of the slot.
TEST_F(Factory, GatesEachServiceOnItsOwnModemVersion) {
    enum Outcome { kPasses, kInvalid, kUnsupported };
    // Options and transport follow the IPC version and presence follows the UCE version. At 1 and
    // 1 options pass while the other two are invalid; at 5 and 6 options still pass while the
    // other two are unsupported.
    const struct {
        int ipcVersion;
        int uceVersion;
        Outcome options;
        Outcome presence;
        Outcome transport;
    } cases[] = {
        {0, 7, kUnsupported, kPasses, kUnsupported},
        {6, 0, kPasses, kUnsupported, kPasses},
        {1, 1, kPasses, kInvalid, kInvalid},
        {5, 6, kPasses, kUnsupported, kUnsupported},
    };
    // Calls any of the create methods with slot 3, which does not exist, and tells from the status
    // and the log how far the call came. The types are deduced from the method pointer, so one
    // helper serves all three services.
    const auto outcomeOf = [&]<typename Client, typename Listener, typename Service>(
                               std::shared_ptr<Client> client, ndk::ScopedAStatus (ImsFactoryImpl::*create)(
                                                                   int32_t, const Listener&, ResultStatus*, Service*)) {
        // A complaint about the slot left from an earlier call would be read as a pass.
        log.clear();
        ResultStatus status{};
        Service created;
        (*factory.*create)(3, client, &status, &created);
        if (status == ResultStatus::kNotSupported) {
            return kUnsupported;
        }
        return log.contains("Invalid slot id") ? kPasses : kInvalid;
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << "IPC " << row.ipcVersion << ", UCE " << row.uceVersion);
        factory->updateModemRcmIpcVersion(row.ipcVersion);
        factory->updateModemUceVersion(row.uceVersion);
        EXPECT_EQ(outcomeOf(SharedRefBase::make<clients::SlotOptions>(), &ImsFactoryImpl::createOptionsService),
                  row.options);
        EXPECT_EQ(outcomeOf(SharedRefBase::make<clients::SlotPresence>(), &ImsFactoryImpl::createPresenceService),
                  row.presence);
        EXPECT_EQ(outcomeOf(SharedRefBase::make<SipTransportClient>(), &ImsFactoryImpl::createRcsSipTransportService),
                  row.transport);
    }
}

TEST_F(Factory, OwnsACreatableOnceHoweverManyOfItsNamesItAccepts) {
    Creatable::destroyed = 0;
    const auto* both = new Creatable("createA", "createB");
    // One of its names is taken and the other is free. The free one is enough for the factory to
    // own it.
    const auto* second = new Creatable("createA", "createC");
    const auto* listed = new Creatable(std::vector<std::string>{"D", "E"});
    // Its single name is taken already by "E" in the list above, so the factory refuses it and the
    // test has to free it.
    const auto refused = std::make_unique<Creatable>("createE");
    EXPECT_TRUE(both->mRegistered && both->mSecondRegistered);
    EXPECT_TRUE(!second->mRegistered && second->mSecondRegistered);
    EXPECT_FALSE(refused->mRegistered);
    EXPECT_EQ(factory->getCreatable("createA").get(), both);
    EXPECT_EQ(factory->getCreatable("createE").get(), listed);
    EXPECT_EQ(Creatable::destroyed, 0);

    // Drops the registered reference to the factory, so that the reset below destroys it.
    binder::forgetServices();
    factory.reset();
    // Three objects hold five accepted names: deleting once per name would destroy some twice. The
    // refused one is still alive here and does not count.
    EXPECT_EQ(Creatable::destroyed, 3);
}

// The host reports the mode and the versions on its own thread while clients call on binder threads.
TEST_F(Factory, TakesTheHostsReportsWhileClientsCall) {
    new Creatable("createConfigService");
    std::jthread host([&] {
        for (int version = 0; version < 200; ++version) {
            factory->updateModemRcmIpcVersion(version);
            factory->updateModemUceVersion(version);
            factory->start(version % 2 == 0);
        }
        // Ends in the mode that serves calls, whatever the loop left, so the last check has one
        // right answer.
        factory->start(true);
    });
    const auto client = SharedRefBase::make<clients::SlotPresence>();
    for (int call = 0; call < 200; ++call) {
        const ResultStatus status = createConfig(1);
        // Either answer is right while the mode changes. What must hold is that `createConfig`
        // finds a service exactly when it reports success.
        EXPECT_TRUE(status == ResultStatus::kSuccess || status == ResultStatus::kNotSupported);
        std::shared_ptr<rcsuceaidlservice::IPresenceService> presence;
        ResultStatus refused{};
        factory->createPresenceService(1, client, &refused, &presence);
        EXPECT_NE(refused, ResultStatus::kSuccess);  // nothing is registered for it
    }
    host.join();
    EXPECT_EQ(createConfig(1), ResultStatus::kSuccess);
}

TEST_F(Factory, KeepsClientsFromACreatableThatIsBeingBuilt) {
    // Stops lookups, so that the call below waits midway until the creatable is complete.
    auto hold = factory->holdLookups();
    auto call = std::async(std::launch::async, [&] { return createConfig(1); });
    // The call must be under way before the creatable is constructed, or the two would not
    // overlap.
    ASSERT_TRUE(log.waitFor("createConfigService slotId 1"));
    new Creatable("createConfigService");
    hold.unlock();
    EXPECT_EQ(call.get(), ResultStatus::kSuccess);
}

}  // namespace
