// A client that closes its services inside their callbacks, on the main thread and the delivery thread at once,
// through the started module's binder interfaces: neither close waits for the other, in either mode.

#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "aidl/uceaidlservice/Root.h"
#include "module/SharedScene.h"
#include "support/CapabilityClients.h"
#include "support/Deadline.h"
#include "support/FreshProcess.h"

namespace {

using namespace scene;

constexpr int kForcedRounds = 20;
constexpr int kUnforcedRounds = 100;

// How the two callbacks of a round meet: at a barrier, so that each closes while the other's call is under way, or
// as they come, each after a little work.
enum class Meeting { kForced, kUnforced };

// What one round's two callbacks share.
class Round {
public:
    explicit Round(Meeting meeting) : mMeeting(meeting) {}

    // At the start of each callback.
    void meet() {
        if (mMeeting == Meeting::kForced) {
            mBothInside.arrive_and_wait();
        } else {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
            while (std::chrono::steady_clock::now() < until) {
            }
        }
    }

    // Until the callbacks that are to come have come, and what they left to the main loop has run. Met at the
    // barrier, both close; as they come, the first close may keep the other's callback from coming.
    void settle(ModemControl& modem) {
        EXPECT_TRUE(closed.waitForCount(mMeeting == Meeting::kForced ? 2 : 1));
        scene::settle(modem);
    }
    bool closedInCallback(const std::string& service) const { return std::ranges::count(closed.all(), service) != 0; }

    // Until `ready` holds; false when it never came.
    template <typename Ready>
    bool waitUntil(Ready ready) {
        std::unique_lock lock(mMutex);
        return mChanged.wait_for(lock, kPatience, ready);
    }
    template <typename Change>
    void change(Change apply) {
        const std::lock_guard lock(mMutex);
        apply();
        mChanged.notify_all();
    }

    Inbox<std::string> closed;  // the services closed inside callbacks

private:
    const Meeting mMeeting;
    std::barrier<> mBothInside{2};
    std::mutex mMutex;
    std::condition_variable mChanged;
};

bool startsWith(const std::string& call, const char* name) {
    return call.starts_with(name);
}

// Once closed, the services tell their clients nothing, not even of a change of their status.
template <typename Options, typename Presence>
void hearNothingMore(ModemControl& modem, Options& options, Presence& presence) {
    settle(modem);
    options.calls.take();
    presence.calls.take();
    for (const auto status :
         {UCE_IND_SERVICEAVAILABLE::Status::kUnavailable, UCE_IND_SERVICEAVAILABLE::Status::kAvailable}) {
        modem.deliver(with(makeIndication(kInstance, IndicationType::kServiceAvailable),
                           UCE_IND_SERVICEAVAILABLE{status, RCS_SERVICE_ENABLER_TYPE::kPresence}));
    }
    EXPECT_EQ(options.calls.take(), Calls{});
    EXPECT_EQ(presence.calls.take(), Calls{});
}

// The client's options service is live; its new presence service's created callback, on the main thread, closes it,
// while the options service's incoming OPTIONS callback, on the delivery thread, closes the presence service.
void closeEachOtherOnSim(uceaidlservice::IUceService& root, ModemControl& modem, Meeting meeting,
                         uint32_t transaction) {
    Round round(meeting);
    uceaidlservice::UceStatus status;
    const auto options = make<clients::SimOptions>();
    const auto presence = make<clients::SimPresence>();
    options->onCall = [&](const std::string& call) {
        if (startsWith(call, "onIncomingOptions")) {
            round.meet();
            EXPECT_TRUE(round.waitUntil([&] { return presence->serviceHandle != -1; }));
            root.destroyPresenceService(presence->serviceHandle);
            round.closed.add("presence");
        }
    };
    presence->onCall = [&](const std::string& call) {
        if (call == "onPresenceCreated") {
            round.change([] {});
            round.meet();
            root.destroyOptionsService(options->serviceHandle);
            round.closed.add("options");
        }
    };
    root.createOptionsService(options, 1, kIccId, &status);
    settle(modem);
    ASSERT_NE(options->serviceHandle, -1);

    modem.send(
        with(makeIndication(kInstance, IndicationType::kIncomingOptions), UCE_IND_INCOMINGOPTIONS{kBob, transaction}));
    root.createPresenceService(presence, 1, kIccId, &status);
    round.settle(modem);
    if (!round.closedInCallback("presence")) {
        EXPECT_TRUE(round.waitUntil([&] { return presence->serviceHandle != -1; }));
        root.destroyPresenceService(presence->serviceHandle);
    }
    if (!round.closedInCallback("options")) {
        root.destroyOptionsService(options->serviceHandle);
    }
    hearNothingMore(modem, *options, *presence);
}

// The same for a slot: the client's new presence service's first status, on the main thread, closes its options
// service, while the options service's incoming OPTIONS callback closes the presence service.
void closeEachOtherOnSlot(ModemControl& modem, Meeting meeting, uint32_t transaction) {
    Round round(meeting);
    rcsuceaidlservice::UceStatusCode status{};
    const auto options = make<clients::SlotOptions>();
    const auto presence = make<clients::SlotPresence>();
    const auto optionsService =
        fromFactory<rcsuceaidlservice::IOptionsService>(&IImsFactory::createOptionsService, kInstance, options);
    settle(modem);
    std::shared_ptr<rcsuceaidlservice::IPresenceService> presenceService;  // guarded by the round's changes
    options->onCall = [&](const std::string& call) {
        if (startsWith(call, "onIncomingOptions")) {
            round.meet();
            std::shared_ptr<rcsuceaidlservice::IPresenceService> closing;
            EXPECT_TRUE(round.waitUntil([&] { return (closing = presenceService) != nullptr; }));
            if (closing != nullptr) {
                closing->closeService(&status);
            }
            round.closed.add("presence");
        }
    };
    presence->onCall = [&](const std::string& call) {
        if (startsWith(call, "onServiceStatus")) {
            round.meet();
            rcsuceaidlservice::UceStatusCode closeStatus{};
            optionsService->closeService(&closeStatus);
            round.closed.add("options");
        }
    };

    modem.send(
        with(makeIndication(kInstance, IndicationType::kIncomingOptions), UCE_IND_INCOMINGOPTIONS{kBob, transaction}));
    const auto created =
        fromFactory<rcsuceaidlservice::IPresenceService>(&IImsFactory::createPresenceService, kInstance, presence);
    round.change([&] { presenceService = created; });
    round.settle(modem);
    if (!round.closedInCallback("presence")) {
        created->closeService(&status);
    }
    if (!round.closedInCallback("options")) {
        optionsService->closeService(&status);
    }
    hearNothingMore(modem, *options, *presence);
}

void closeEachOther(bool singleReg) {
    runInFreshProcess([singleReg] {
        ModemControl& modem = startModule(singleReg);
        const auto root = binder::findService<uceaidlservice::IUceService>();
        settle(modem);
        uint32_t transaction = kTransaction;
        for (const auto& [way, rounds] :
             {std::pair{Meeting::kForced, kForcedRounds}, std::pair{Meeting::kUnforced, kUnforcedRounds}}) {
            const Meeting meeting = way;
            for (int run = 0; run < rounds; ++run) {
                finishesInTime("two closes made inside callbacks on two threads", [&] {
                    if (singleReg) {
                        closeEachOtherOnSlot(modem, meeting, ++transaction);
                    } else {
                        closeEachOtherOnSim(*root, modem, meeting, ++transaction);
                    }
                });
            }
        }
    });
}

TEST(CloseInsideCallbacks, TwoClosesOnTwoThreadsNeverWaitForEachOtherOnASim) {
    closeEachOther(false);
}

TEST(CloseInsideCallbacks, TwoClosesOnTwoThreadsNeverWaitForEachOtherOnASlot) {
    closeEachOther(true);
}

// A client that destroys its new options service inside the service's created callback hears nothing more of it:
// not the availability that the same round was to tell.
TEST(CloseInsideCallbacks, AServiceDestroyedInsideItsCreatedCallbackTellsNothingMore) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(false);
        const auto root = binder::findService<uceaidlservice::IUceService>();
        const auto options = make<clients::SimOptions>();
        options->onCall = [&](const std::string& call) {
            if (call == "onOptionsCreated") {
                root->destroyOptionsService(options->serviceHandle);
            }
        };
        uceaidlservice::UceStatus status;
        root->createOptionsService(options, 1, kIccId, &status);
        settle(modem);
        EXPECT_EQ(options->calls.take(), Calls{"onOptionsCreated"});
    });
}

// A root listener that replaces itself inside its first status hears no more of that round; its successor hears a
// round of its own.
TEST(CloseInsideCallbacks, ARootListenerReplacedInsideItsFirstStatusHearsNoMoreOfTheRound) {
    runInFreshProcess([] {
        ModemControl& modem = startModule(false);
        modem.insertSim(2, "sim2");
        const auto root = binder::findService<uceaidlservice::IUceService>();
        const auto first = make<clients::Root>();
        const auto second = make<clients::Root>();
        first->onCall = [&](const std::string& /*call*/) {
            uceaidlservice::UceStatus status;
            root->addUceListener(second, &status);
        };
        uceaidlservice::UceStatus status;
        root->addUceListener(first, &status);
        // The successor's round is posted from inside the first one.
        ASSERT_TRUE(second->calls.waitForCount(2));
        settle(modem);
        EXPECT_EQ(first->calls.take().size(), 1U);
        EXPECT_EQ(second->calls.take().size(), 2U);
    });
}

}  // namespace
