/*
 * Checks that a watch on the client of each slot reports a death for the slot's present client
 * alone. Notices are queued in `gNotices` as they arrive, and `handleNotices` passes them on
 * later, so a test can replace a client in between.
 */
#include <gtest/gtest.h>

#include "aidl/configaidlservice.h"
#include "binder/BinderControl.h"
#include "imsfactory/src/SlotClientWatch.h"
#include "support/Inbox.h"

namespace {

Inbox<void*> gNotices;

class SlotClients : public testing::Test {
protected:
    auto watchNewClient(uint32_t slot) {
        auto client = ndk::SharedRefBase::make<configaidlservice::BnConfigServiceListener>();
        watch.watch(slot, *client, [] {});
        return client;
    }

    // The slots that the notices so far cost their clients.
    std::vector<uint32_t> handleNotices() {
        binder::waitForDeathNotices();
        std::vector<uint32_t> slots;
        for (void* cookie : gNotices.take()) {
            // The callback runs just for a cookie that still stands for a slot's client.
            watch.clientDied(cookie, [&](uint32_t slot) { slots.push_back(slot); });
        }
        return slots;
    }

    SlotClientWatch watch{[](void* cookie) { gNotices.add(cookie); }};
};

TEST_F(SlotClients, ALateNoticeSparesTheSlotsNextClient) {
    binder::kill(*watchNewClient(1));
    binder::kill(*watchNewClient(2));
    binder::waitForDeathNotices();
    // The first client's notice is queued but not handled yet, so it must not cost slot 1 its new
    // client.
    const auto next = watchNewClient(1);
    EXPECT_EQ(handleNotices(), std::vector{2U});
    binder::kill(*next);
    EXPECT_EQ(handleNotices(), std::vector{1U});
}

TEST_F(SlotClients, AClientThatIsDeadOnArrivalIsNoticed) {
    const auto client = ndk::SharedRefBase::make<configaidlservice::BnConfigServiceListener>();
    binder::kill(*client);
    watch.watch(1, *client, [] {});
    EXPECT_EQ(handleNotices(), std::vector{1U});
}

}  // namespace
