#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "uce/CallGate.h"

namespace {

// A close on another thread returns only once the call under way is done, and no call is made afterwards.
TEST(CallGate, ClosesOnceTheCallsOfOtherThreadsAreDone) {
    uce::CallGate gate;
    std::atomic<bool> closeReturned = false;
    std::promise<void> entered;
    std::thread caller([&] {
        EXPECT_TRUE(gate.pass([&] {
            entered.set_value();
            while (!gate.closed()) {
                std::this_thread::yield();
            }
            EXPECT_FALSE(closeReturned) << "close returned during a call";
            return true;
        }));
    });
    entered.get_future().wait();
    std::thread closer([&] {
        gate.close();
        closeReturned = true;
    });
    caller.join();
    closer.join();
    EXPECT_TRUE(closeReturned);
    bool called = false;
    EXPECT_FALSE(gate.pass([&] { return called = true; }));
    EXPECT_FALSE(called);
}

// A call may close the gate it passes: the close does not wait for it.
TEST(CallGate, MayBeClosedInsideACall) {
    uce::CallGate gate;
    EXPECT_TRUE(gate.pass([&] {
        gate.close();
        return true;
    }));
    EXPECT_FALSE(gate.pass([] { return true; }));
    EXPECT_FALSE(gate.pass([] { return false; }));
}

}  // namespace
