/*
 * Creates options services for clients and keeps track of the one each slot has. Creation and
 * removal may be asked for on other threads, so they only queue an event; handleEvent() then runs
 * start() or drop() on the loop, which are the only users of mServices, and that map therefore
 * needs no lock. The death callback finds the manager through a static pointer.
 */
#include "optionsservice/ImsOptionsManager.h"

#include "imsframework/ImsLog.h"

using uce::SlotChange;

namespace {

constexpr const char* kTag = "ImsOptionsManager";

}  // namespace

// The death callback is a plain function that gets just a cookie, so this is its way to the
// manager; null means there is none.
std::atomic<ImsOptionsManager*> ImsOptionsManager::mImsOptionsManager = nullptr;

ImsOptionsManager::ImsOptionsManager(const std::string& apiName, DaemonBase* loop, RcsProxy& proxy)
    : SlotManager(apiName, loop, proxy, optionsClientDied, IndicationType::kIncomingOptions) {
    mImsOptionsManager = this;
}

ImsOptionsManager::~ImsOptionsManager() {
    IMS_LOG(kMilestone, "%s : dtor", kTag);
    mImsOptionsManager = nullptr;
}

std::shared_ptr<ndk::ICInterface> ImsOptionsManager::createInstance(const CreatableParams& params) {
    IMS_LOG(kFlow, "%s : createInstance called", kTag);
    auto service = ndk::SharedRefBase::make<ImsOptionsServiceImpl>(
        params.slotId, std::static_pointer_cast<rcsuceaidlservice::IOptionsListener>(params.listener), mProxy, *this);
    if (!admit(kTag, params, std::make_shared<ImsOptionsManagerEvent>(SlotChange::kCreate, params.slotId, service),
               service)) {
        return nullptr;
    }
    return service;
}

void ImsOptionsManager::removeService(unsigned int slot) {
    removeService(slot, nullptr);
}

void ImsOptionsManager::removeService(unsigned int slot, std::shared_ptr<ImsOptionsServiceImpl> closing) {
    IMS_LOG(kFlow, "%s : removeService called", kTag);
    // The event shares ownership of the closing service, which therefore stays alive until drop()
    // has compared it with the slot's.
    mLoop->postToQueue(this, std::make_shared<ImsOptionsManagerEvent>(SlotChange::kRemove, slot, std::move(closing)));
}

void ImsOptionsManager::optionsClientDied(void* cookie) {
    IMS_LOG(kFlow, "%s optionsListenerDeathCb called!", kTag);
    if (ImsOptionsManager* manager = mImsOptionsManager) {
        manager->mClients.clientDied(cookie, [manager](uint32_t slot, std::shared_ptr<void> service) {
            // The client records hold the service as void. The cast relies on createInstance()
            // admitting nothing but ImsOptionsServiceImpl.
            manager->removeService(slot, std::static_pointer_cast<ImsOptionsServiceImpl>(std::move(service)));
        });
    }
}

void ImsOptionsManager::handleEvent(std::shared_ptr<ImsEvent> event) {
    const auto* change = eventAs<ImsOptionsManagerEvent>(event);
    if (change == nullptr) {
        return;
    }
    if (change->type == SlotChange::kCreate) {
        start(change->slot, change->service);
    } else if (change->type == SlotChange::kRemove) {
        drop(change->slot, change->service);
    }
}

// The modem hears of the slot's options client when its first live service starts, and when its last one goes.
void ImsOptionsManager::start(uint32_t slot, const std::shared_ptr<ImsOptionsServiceImpl>& service) {
    if (isValidSlot(slot)) {
        // A weak reference, so the map does not prolong the service's life. A newer service of the
        // slot takes the place of the older one.
        mServices[slot] = service;
    } else {
        IMS_LOG(kError, "%s::handleEvent::createInstance Invalid slotId param!", kTag);
    }
    live()->enter(slot, service);
    service->initialize();
}

void ImsOptionsManager::drop(uint32_t slot, const std::shared_ptr<ImsOptionsServiceImpl>& closing) {
    if (!isValidSlot(slot)) {
        IMS_LOG(kError, "%s::handleEvent::NotifyModemOptionsClientStatus Invalid slotId param %d,", kTag,
                static_cast<int>(slot));
        IMS_LOG(kError, "%s::handleEvent::removeService Invalid slotId param!", kTag);
        return;
    }
    retire(mServices, slot, closing);
}
