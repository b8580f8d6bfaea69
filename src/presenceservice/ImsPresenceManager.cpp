#include "presenceservice/ImsPresenceManager.h"

#include "imsframework/ImsLog.h"

using uce::SlotChange;

namespace {

constexpr const char* kTag = "ImsPresenceManager";

}  // namespace

std::atomic<ImsPresenceManager*> ImsPresenceManager::mImsPresenceManager = nullptr;

ImsPresenceManager::ImsPresenceManager(const std::string& apiName, DaemonBase* loop, RcsProxy& proxy)
    : SlotManager(apiName, loop, proxy, presenceClientDied, IndicationType::kNotify) {
    mImsPresenceManager = this;
}

ImsPresenceManager::~ImsPresenceManager() {
    IMS_LOG(kMilestone, "%s : dtor", kTag);
    mImsPresenceManager = nullptr;
}

std::shared_ptr<ndk::ICInterface> ImsPresenceManager::createInstance(const CreatableParams& params) {
    IMS_LOG(kFlow, "%s : createInstance called", kTag);
    mFlag = params.flag;
    auto service =
        ndk::SharedRefBase::make<ImsPresenceServiceImpl>(params.slotId, params.listener, mProxy, *this, params.flag);
    if (!admit(kTag, params,
               std::make_shared<ImsPresenceManagerEvent>(SlotChange::kCreate, params.slotId, service, params.flag),
               service)) {
        return nullptr;
    }
    return service;
}

void ImsPresenceManager::removeService(unsigned int slot) {
    removeService(slot, nullptr);
}

void ImsPresenceManager::removeService(unsigned int slot, std::shared_ptr<ImsPresenceServiceImpl> closing) {
    IMS_LOG(kFlow, "%s : removeService called", kTag);
    mLoop->postToQueue(this,
                       std::make_shared<ImsPresenceManagerEvent>(SlotChange::kRemove, slot, std::move(closing), mFlag));
}

void ImsPresenceManager::presenceClientDied(void* cookie) {
    IMS_LOG(kFlow, "%s presenseListenerDeathRecpientCb called!", kTag);
    if (ImsPresenceManager* manager = mImsPresenceManager) {
        manager->mClients.clientDied(cookie, [manager](uint32_t slot, std::shared_ptr<void> service) {
            manager->removeService(slot, std::static_pointer_cast<ImsPresenceServiceImpl>(std::move(service)));
        });
    }
}

void ImsPresenceManager::handleEvent(std::shared_ptr<ImsEvent> event) {
    const auto* change = eventAs<ImsPresenceManagerEvent>(event);
    if (change == nullptr) {
        return;
    }
    if (change->type == SlotChange::kCreate) {
        start(change->slot, change->service);
    } else if (change->type == SlotChange::kRemove) {
        drop(change->slot, change->service);
    }
}

void ImsPresenceManager::start(uint32_t slot, const std::shared_ptr<ImsPresenceServiceImpl>& service) {
    if (isValidSlot(slot)) {
        // A later one is not kept while the first is live.
        if (std::weak_ptr<ImsPresenceServiceImpl>& kept = mServices[slot]; kept.expired()) {
            kept = service;
        }
    } else {
        IMS_LOG(kError, "%s::handleEvent::createInstance Invalid slotId param!", kTag);
    }
    live()->enter(slot, service);
    service->initialize();
}

void ImsPresenceManager::drop(uint32_t slot, const std::shared_ptr<ImsPresenceServiceImpl>& closing) {
    if (!isValidSlot(slot)) {
        IMS_LOG(kError, "%s::handleEvent::removeService Invalid slotId param!", kTag);
        return;
    }
    retire(mServices, slot, closing);
}
