#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <future>
#include <thread>

#include "imsframework/CallGate.h"
#include "support/Deadline.h"

namespace {

// A close on another thread returns only once the call under way is done, and no call is made afterwards.
TEST(CallGate, ClosesOnceTheCallsOfOtherThreadsAreDone) {
    CallGate gate;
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
    CallGate gate;
    EXPECT_TRUE(gate.pass([&] {
        gate.close();
        return true;
    }));
    EXPECT_FALSE(gate.pass([] { return true; }));
    EXPECT_FALSE(gate.pass([] { return false; }));
}

// Two threads, each inside a call of one gate, close the other's gate at once: neither waits for the other, and
// neither gate lets a call through afterwards.
TEST(CallGate, ClosesInsideCallsOnTwoThreadsDoNotWaitForEachOther) {
    finishesInTime("two closes made inside calls", [] {
        CallGate first;
        CallGate second;
        std::barrier bothInside(2);
        const auto closeTheOther = [&](CallGate& passed, CallGate& other) {
            EXPECT_TRUE(passed.pass([&] {
                bothInside.arrive_and_wait();
                other.close();
                return true;
            }));
        };
        std::thread one([&] { closeTheOther(first, second); });
        std::thread two([&] { closeTheOther(second, first); });
        one.join();
        two.join();
        EXPECT_FALSE(first.pass([] { return true; }));
        EXPECT_FALSE(second.pass([] { return true; }));
    });
}

// A thread knows that it is inside a call, through any gate, for as long as the call lasts.
TEST(CallGate, KnowsWhetherItsThreadIsInsideACall) {
    CallGate gate;
    EXPECT_FALSE(CallGate::insideCall());
    EXPECT_TRUE(gate.pass([] { return CallGate::insideCall(); }));
    EXPECT_FALSE(CallGate::insideCall());
}

// A close with a last call makes it once the calls under way on other threads are done, and lets none through after.
TEST(CallGate, MakesTheLastCallAfterThoseUnderWay) {
    finishesInTime("a close with a last call", [] {
        CallGate gate;
        std::promise<void> entered;
        std::promise<void> finish;
        std::atomic<bool> underWay = false;
        std::thread caller([&] {
            EXPECT_TRUE(gate.pass([&] {
                underWay = true;
                entered.set_value();
                finish.get_future().wait();
                underWay = false;
                return true;
            }));
        });
        entered.get_future().wait();
        std::thread closer([&] {
            gate.closeWith([&] {
                EXPECT_FALSE(underWay) << "the last call came during another";
                EXPECT_TRUE(CallGate::insideCall());
            });
        });
        while (!gate.closed()) {
            std::this_thread::yield();
        }
        EXPECT_FALSE(gate.pass([] { return true; }));
        finish.set_value();
        caller.join();
        closer.join();
        EXPECT_FALSE(gate.pass([] { return true; }));
    });
}

// A close with a last call made inside a call waits for nothing: the last call comes after every call under way on the
// gate, its own caller's included, from the thread whose call ends last.
TEST(CallGate, LeavesTheLastCallOfACloseInsideACallToTheCallThatEndsLast) {
    finishesInTime("a close with a last call inside a call", [] {
        CallGate gate;
        std::atomic<int> underWay = 0;
        std::atomic<int> lastCalls = 0;
        const auto last = [&] {
            EXPECT_EQ(underWay, 0) << "the last call came during another";
            ++lastCalls;
        };
        // On its own thread, inside the gate's own call.
        EXPECT_TRUE(gate.pass([&] {
            gate.closeWith(last);
            EXPECT_EQ(lastCalls, 0);
            return true;
        }));
        EXPECT_EQ(lastCalls, 1);

        // Inside another gate's call, while another thread's call of this gate is under way.
        CallGate other;
        std::promise<void> entered;
        std::promise<void> finish;
        lastCalls = 0;
        CallGate next;
        std::thread caller([&] {
            EXPECT_TRUE(next.pass([&] {
                ++underWay;
                entered.set_value();
                finish.get_future().wait();
                --underWay;
                return true;
            }));
        });
        entered.get_future().wait();
        EXPECT_TRUE(other.pass([&] {
            next.closeWith(last);
            return true;
        }));
        EXPECT_EQ(lastCalls, 0);
        EXPECT_FALSE(next.pass([] { return true; }));
        finish.set_value();
        caller.join();
        EXPECT_EQ(lastCalls, 1);
    });
}

}  // namespace
