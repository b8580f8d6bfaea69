// A modem with one SIM that accepts every request. Any thread may call.
#pragma once

#include <map>
#include <mutex>

#include "modem/ModemControl.h"

// It lives as long as `control` may get requests.
class SimulatedModem {
public:
    static constexpr eInstanceID2 kSlot = 1;
    static constexpr const char* kIccId = "8901000000000000001";

    explicit SimulatedModem(ModemControl& control);

    // Lets `handler` answer the requests of one command, in place of a plain success.
    void on(ClientCmdId command, ModemControl::RequestHandler handler);

    template <typename Message>
    void send(Message message) {
        mControl.send(std::move(message));
    }
    void waitUntilIdle() { mControl.waitUntilIdle(); }

private:
    void answer(const RcsIpcMessage& request);

    ModemControl& mControl;
    std::mutex mMutex;  // guards mHandlers
    std::map<ClientCmdId, ModemControl::RequestHandler> mHandlers;
};
