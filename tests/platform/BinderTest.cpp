/*
 * Checks how in-process binder objects report their death, fail calls once dead and hand out
 * references. Each link passes a pointer to a function object as its cookie, and the recipient's
 * one callback calls through that pointer. The tests then kill the object and use waits to order
 * the test thread against the thread that runs the notices.
 */
#include <gtest/gtest.h>

#include <functional>
#include <future>

#include "aidl/configaidlservice.h"
#include "binder/BinderControl.h"
#include "binder/DeathRecipient.h"

namespace {

using Action = std::function<void()>;

class Binder : public testing::Test {
protected:
    // The cookie is the caller's own object, not a copy, so it must outlive any notice that may
    // still run.
    binder_status_t link(Action& onDied) {
        return AIBinder_linkToDeath(client->asBinder().get(), recipient.get(), &onDied);
    }

    std::shared_ptr<ndk::ICInterface> client = ndk::SharedRefBase::make<configaidlservice::BnConfigServiceListener>();
    ndk::ScopedAIBinder_DeathRecipient recipient{
        AIBinder_DeathRecipient_new([](void* cookie) { (*static_cast<Action*>(cookie))(); })};
};

TEST_F(Binder, ADeathFailsCallsAndReachesTheLinksThatRemainOnAnotherThread) {
    std::vector<std::thread::id> threads;
    Action unlinked = [] { FAIL() << "unlinked"; };
    Action deletesTheRecipient = [&] {
        threads.push_back(std::this_thread::get_id());
        recipient.reset();
    };
    Action tooLate = [] { FAIL() << "after the recipient's deletion"; };
    // The order matters: tooLate is linked last, and by its turn the recipient is gone, so its
    // notice must not run.
    for (Action* action : {&unlinked, &deletesTheRecipient, &tooLate}) {
        ASSERT_EQ(link(*action), STATUS_OK);
    }
    EXPECT_EQ(AIBinder_unlinkToDeath(client->asBinder().get(), recipient.get(), &unlinked), STATUS_OK);
    EXPECT_TRUE(binder::transact(*client, [] {}).isOk());

    binder::kill(*client);
    // Another thread fills threads without a lock, so the vector is read after this wait.
    binder::waitForDeathNotices();
    ASSERT_EQ(threads.size(), 1U);
    EXPECT_NE(threads[0], std::this_thread::get_id());
    EXPECT_EQ(binder::transact(*client, [] { FAIL(); }).getStatus(), STATUS_DEAD_OBJECT);
}

TEST_F(Binder, DeletingARecipientWaitsForItsRunningNotice) {
    std::promise<void> entered;
    bool finished = false;  // not atomic, so that ThreadSanitizer sees a missing wait as well
    Action slow = [&] {
        entered.set_value();
        std::this_thread::yield();
        finished = true;
    };
    link(slow);
    binder::kill(*client);
    // Without this wait, reset() could come before the notice starts, and finished would stay
    // false.
    entered.get_future().wait();
    recipient.reset();
    EXPECT_TRUE(finished);
}

TEST_F(Binder, AnObjectGivesNoReferenceWhileItIsBuiltOrDestroyed) {
    struct Probe final : configaidlservice::BnConfigService {
        // No shared_ptr owns the object yet here, and none does any more in the destructor.
        Probe() { EXPECT_EQ(ref(), nullptr); }
        ~Probe() override { EXPECT_EQ(ref(), nullptr); }
    };
    const auto probe = ndk::SharedRefBase::make<Probe>();
    EXPECT_EQ(ndk::fromBinder<configaidlservice::IConfigService>(probe->asBinder()), probe);
    EXPECT_EQ(ndk::fromBinder<configaidlservice::IConfigService>(client->asBinder()), nullptr);
}

}  // namespace
