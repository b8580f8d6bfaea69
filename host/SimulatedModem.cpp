/*
 * Answers each request through the handler registered for its command, or with a plain response if
 * there is none.
 */
#include "host/SimulatedModem.h"

SimulatedModem::SimulatedModem(ModemControl& control) : mControl(control) {
    mControl.insertSim(kSlot, kIccId);
    mControl.onRequest([this](const RcsIpcMessage& request) { answer(request); });
}

void SimulatedModem::on(ClientCmdId command, ModemControl::RequestHandler handler) {
    const std::lock_guard lock(mMutex);
    mHandlers[command] = std::move(handler);
}

void SimulatedModem::answer(const RcsIpcMessage& request) {
    std::unique_lock lock(mMutex);
    const ModemControl::RequestHandler handler = mHandlers[request.getClientCmdId()];
    // Unlocked first, since a handler that calls `on` would otherwise deadlock on mMutex.
    lock.unlock();
    if (handler) {
        handler(request);
    } else {
        send(responseTo(request));
    }
}
