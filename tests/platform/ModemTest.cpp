/*
 * Drives the modem proxy's listener list while messages are being delivered, and checks the typed
 * decoding of a response. A Listener runs a replaceable action on each message, through which a
 * test changes the list from inside a callback or holds the delivery thread there.
 */
#include <gtest/gtest.h>

#include <functional>
#include <future>

#include "modem/ModemControl.h"

namespace {

struct Listener final : RcsRespIndListener {
    Listener() : RcsRespIndListener(Kind::kCapabilities) {}
    void NotifyIpcResponse(RcsIpcResponse* /*response*/) override { notified(); }
    void NotifyIpcIndication(RcsIpcIndication* /*indication*/) override { notified(); }

    // The count rises after the action has returned, so it tells finished callbacks, not entered
    // ones.
    void notified() {
        action();
        ++calls;
    }

    std::function<void()> action = [] {};
    int calls = 0;
};

TEST(Modem, ListenersMayComeAndGoInsideACallback) {
    ModemControl modem;
    Listener first;
    Listener removed;
    Listener added;
    // Of the two messages, first hears one and then leaves. It removes its neighbour before that
    // one's turn, and added must hear one message, not both.
    first.action = [&] {
        modem.proxy().RemoveListener(&first);
        modem.proxy().RemoveListener(&removed);
        modem.proxy().AddListener(&added);
    };
    modem.proxy().AddListener(&first);
    modem.proxy().AddListener(&removed);
    modem.send(makeResponse(1, ClientCmdId::kUceVersion));
    modem.deliver(makeIndication(1, IndicationType::kCardReady));
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(removed.calls, 0);
    EXPECT_EQ(added.calls, 1);
}

TEST(Modem, RemovingAListenerWaitsUntilTheDeliveryThreadHasLeftIt) {
    ModemControl modem;
    std::promise<void> entered;
    Listener listener;
    listener.action = [&] {
        entered.set_value();
        // The callback stays until the list has lost the listener, so RemoveListener must unlist
        // it first and wait afterwards; the other order would hang.
        while (modem.listenerCount() > 0) {
            std::this_thread::yield();
        }
    };
    modem.proxy().AddListener(&listener);
    modem.send(makeIndication(1, IndicationType::kCardReady));
    entered.get_future().wait();
    modem.proxy().RemoveListener(&listener);
    EXPECT_EQ(listener.calls, 1);
}

TEST(Modem, DecodesOnlyTheRecordThatAMessageCarries) {
    const auto response = with(makeResponse(1, ClientCmdId::kCreateConnection), uint64_t{7});
    uint64_t handle = 0;
    std::string text = "untouched";
    EXPECT_TRUE(response.decodeResponseData(handle));
    EXPECT_FALSE(response.decodeResponseData(text));
    EXPECT_EQ(handle, 7U);
    EXPECT_EQ(text, "untouched");
}

}  // namespace
