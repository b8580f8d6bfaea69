#include "modem/ModemControl.h"

#include "modem/ProxyState.h"

namespace {

template <typename Message>
Message following(const RcsIpcMessage& request, Message message) {
    message.setInstanceId(request.getInstanceId());
    message.setClientCmdId(request.getClientCmdId());
    message.setRequestId(request.getRequestId());
    message.setUserData(request.getUserData());
    return message;
}

}  // namespace

ModemControl::ModemControl() : mProxy(new RcsProxy) {
    setSupportedServices(kSupportsCapabilityExchange | kSupportsConnections);
    RcsProxy::currentRcmVersion = kRcmVersion;
    mProxy->mRcsIpcVersion = kRcsIpcVersion;
    mProxy->mUceVersion = kUceVersion;
    RcsProxy::State::processProxy = mProxy.get();
}

ModemControl::~ModemControl() {
    RcsProxy::State::processProxy = nullptr;
    RcsProxy::currentRcmVersion = 0;
}

void ModemControl::setSupportedServices(uint32_t mask) {
    const std::lock_guard lock(mProxy->mState->mutex);
    mProxy->mState->supportedServices = mask;
}

void ModemControl::setSim(eInstanceID2 instance, SimState sim) {
    const std::lock_guard lock(mProxy->mState->mutex);
    mProxy->mState->sims[instance] = std::move(sim);
}

void ModemControl::insertSim(eInstanceID2 instance, std::string iccId) {
    SimState sim;
    sim.iccId = std::move(iccId);
    sim.subscriptionActive = sim.presenceAvailable = sim.optionsAvailable = true;
    setSim(instance, std::move(sim));
}

void ModemControl::send(RcsIpcResponse response) {
    RcsProxy::State& state = *mProxy->mState;
    const std::lock_guard lock(state.mutex);
    state.enqueue([&state, message = std::move(response)]() mutable {
        state.forEachListener([&](RcsRespIndListener& listener) { listener.NotifyIpcResponse(&message); });
    });
}

void ModemControl::send(RcsIpcIndication indication) {
    RcsProxy::State& state = *mProxy->mState;
    const std::lock_guard lock(state.mutex);
    state.enqueue([&state, message = std::move(indication)]() mutable {
        state.forEachListener([&](RcsRespIndListener& listener) { listener.NotifyIpcIndication(&message); });
    });
}

void ModemControl::waitUntilIdle() {
    RcsProxy::State& state = *mProxy->mState;
    std::unique_lock lock(state.mutex);
    state.changed.wait(lock, [&] { return state.jobs.empty() && !state.jobRunning; });
}

void ModemControl::onRequest(RequestHandler handler) {
    const std::lock_guard lock(mProxy->mState->mutex);
    mProxy->mState->requestHandler = std::move(handler);
}

std::vector<RcsIpcMessage> ModemControl::takeRequests() {
    const std::lock_guard lock(mProxy->mState->mutex);
    return std::exchange(mProxy->mState->requests, {});
}

std::vector<ModemControl::OptionsClientNotice> ModemControl::takeOptionsClientNotices() {
    const std::lock_guard lock(mProxy->mState->mutex);
    return std::exchange(mProxy->mState->optionsClientNotices, {});
}

size_t ModemControl::listenerCount() {
    const std::lock_guard lock(mProxy->mState->mutex);
    return mProxy->mState->listeners.size();
}

DaemonBase& ModemControl::waitForModuleLoop() {
    RcsProxy::State& state = *mProxy->mState;
    std::unique_lock lock(state.mutex);
    state.changed.wait(lock, [&] { return state.moduleLoop != nullptr; });
    return *state.moduleLoop;
}

RcsIpcResponse makeResponse(eInstanceID2 instance, ClientCmdId id, uint16_t status, int64_t userData) {
    RcsIpcResponse response;
    response.setInstanceId(static_cast<uint16_t>(instance));
    response.setClientCmdId(id);
    response.setResponseStatus(status);
    response.setUserData(reinterpret_cast<void*>(userData));
    return response;
}

RcsIpcResponse responseTo(const RcsIpcMessage& request, uint16_t status) {
    auto response = following(request, RcsIpcResponse());
    response.setResponseStatus(status);
    return response;
}

RcsIpcIndication makeIndication(eInstanceID2 instance, IndicationType type, int64_t userData) {
    RcsIpcIndication indication(type);
    indication.setInstanceId(static_cast<uint16_t>(instance));
    indication.setUserData(reinterpret_cast<void*>(userData));
    return indication;
}

RcsIpcIndication indicationFor(const RcsIpcMessage& request, IndicationType type) {
    return following(request, RcsIpcIndication(type));
}
