#include "modem/RcsProxy.h"

#include <algorithm>

#include "android/log.h"
#include "modem/ProxyState.h"

namespace {

using Registration = ListenerRegistration;

bool holds(const std::vector<Registration>& listeners, const Registration& registration) {
    return std::find(listeners.begin(), listeners.end(), registration) != listeners.end();
}

bool holds(const std::vector<Registration>& listeners, const RcsRespIndListener* listener) {
    return std::any_of(listeners.begin(), listeners.end(),
                       [&](const Registration& registration) { return registration.listener == listener; });
}

}  // namespace

std::atomic<uint32_t> RcsProxy::currentRcmVersion = 0;
std::atomic<RcsProxy*> RcsProxy::State::processProxy = nullptr;

RcsProxy::State::State() : deliveryThread([this] { runJobs(); }) {}

RcsProxy::State::~State() {
    {
        const std::lock_guard lock(mutex);
        stopping = true;
        changed.notify_all();
    }
    deliveryThread.join();
}

void RcsProxy::State::enqueue(std::function<void()> job) {
    jobs.push_back(std::move(job));
    changed.notify_all();
}

void RcsProxy::State::runJobs() {
    std::unique_lock lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return stopping || !jobs.empty(); });
        if (stopping) {
            return;
        }
        auto job = std::move(jobs.front());
        jobs.pop_front();
        jobRunning = true;
        lock.unlock();
        job();
        job = nullptr;
        lock.lock();
        jobRunning = false;
        changed.notify_all();
    }
}

void RcsProxy::State::forEachListener(const std::function<void(RcsRespIndListener&)>& notify) {
    std::unique_lock lock(mutex);
    const auto registered = listeners;
    for (const Registration& registration : registered) {
        if (!holds(listeners, registration)) {
            continue;
        }
        RcsRespIndListener* const listener = registration.listener;
        listenerInCall = listener;
        lock.unlock();
        notify(*listener);
        lock.lock();
        listenerInCall = nullptr;
        changed.notify_all();
    }
}

SimState RcsProxy::State::sim(eInstanceID2 instance) {
    const std::lock_guard lock(mutex);
    const auto found = sims.find(instance);
    return found != sims.end() ? found->second : SimState{};
}

RcsProxy::RcsProxy() : mState(std::make_unique<State>()) {}

RcsProxy::~RcsProxy() = default;

RcsProxy* RcsProxy::getInstance(DaemonBase* loop, RcsIpcReqHandler& /*handler*/) {
    if (State::processProxy == nullptr) {
        State::processProxy = new RcsProxy;
    }
    RcsProxy* proxy = State::processProxy;
    const std::lock_guard lock(proxy->mState->mutex);
    proxy->mState->moduleLoop = loop;
    proxy->mState->changed.notify_all();
    return proxy;
}

RcsProxy* RcsProxy::getInstance() {
    return State::processProxy;
}

void RcsProxy::AddListener(RcsRespIndListener* listener) {
    const std::lock_guard lock(mState->mutex);
    if (!holds(mState->listeners, listener)) {
        mState->listeners.push_back({listener, ++mState->registrations});
    }
}

void RcsProxy::RemoveListener(RcsRespIndListener* listener) {
    std::unique_lock lock(mState->mutex);
    std::erase_if(mState->listeners,
                  [&](const Registration& registration) { return registration.listener == listener; });
    if (std::this_thread::get_id() != mState->deliveryThread.get_id()) {
        mState->changed.wait(lock, [&] { return mState->listenerInCall != listener; });
    }
}

bool RcsProxy::postIpcMessage(RcsIpcMessage* message) {
    const std::unique_ptr<RcsIpcMessage> request(message);
    const std::lock_guard lock(mState->mutex);
    if (request->getRequestId() == 0) {
        request->setRequestId(++mState->lastRequestId);
    }
    if (mState->requestHandler) {
        mState->enqueue([handler = mState->requestHandler, posted = *request] { handler(posted); });
    } else {
        mState->requests.push_back(*request);
    }
    return true;
}

uint32_t RcsProxy::getSupportedRcsService() {
    const std::lock_guard lock(mState->mutex);
    return mState->supportedServices;
}

bool RcsProxy::IsServiceAvailable(eInstanceID2 instance, RCS_SERVICE_ENABLER_TYPE enabler) {
    const SimState sim = mState->sim(instance);
    return enabler == RCS_SERVICE_ENABLER_TYPE::kPresence ? sim.presenceAvailable : sim.optionsAvailable;
}

bool RcsProxy::IsSubscriptionActive(eInstanceID2 instance) {
    return mState->sim(instance).subscriptionActive;
}

eInstanceID2 RcsProxy::GetInstIdForIccId(const char* iccId) {
    const std::lock_guard lock(mState->mutex);
    for (const auto& [instance, sim] : mState->sims) {
        if (!sim.iccId.empty() && sim.iccId == iccId) {
            return instance;
        }
    }
    return kUnknownInstance;
}

std::string RcsProxy::GetIccIdFOrInstance(eInstanceID2 instance) {
    return mState->sim(instance).iccId;
}

void RcsProxy::RemoveIccIdForInstance(eInstanceID2 instance) {
    const std::lock_guard lock(mState->mutex);
    mState->sims[instance].iccId.clear();
}

int32_t RcsProxy::GetPublishTriggerType(eInstanceID2 instance) {
    return mState->sim(instance).publishTrigger;
}

void RcsProxy::NotifyModemOptionsClientStatus(eInstanceID2 instance, int present) {
    const std::lock_guard lock(mState->mutex);
    mState->optionsClientNotices.emplace_back(instance, present);
}

std::vector<std::string> RcsProxy::getUriString(uint32_t index) {
    auto uris = mState->sim(index + 1).associatedUris;
    for (const std::string& uri : uris) {
        __android_log_print(ANDROID_LOG_ERROR, "modem",
                            "RcsProxy:getUriString returned uri value is %s for slotId[%d] ", uri.c_str(),
                            static_cast<int>(index));
    }
    return uris;
}
