// Makes the presence service of a slot for the factory, and knows the slot's first one until it is removed. A service
// lives while its client holds it: one that its client lets go of ends.
//
// There is one at a time, which the factory owns. It outlives its queued events; a service that outlives it (as the
// process ends) touches nothing of it.
#pragma once

#include <atomic>
#include <map>

#include "presenceservice/ImsPresenceServiceImpl.h"

class ImsPresenceManagerEvent final : public ImsEvent {
public:
    static constexpr const char* kName = "ImsPresenceManagerEvent";

    ImsPresenceManagerEvent(uce::SlotChange change, unsigned int slotId,
                            std::shared_ptr<ImsPresenceServiceImpl> created, unsigned char creationFlag)
        : ImsEvent(kName), type(change), slot(slotId), service(std::move(created)), flag(creationFlag) {}

    uce::SlotChange type;
    uint32_t slot;
    std::shared_ptr<ImsPresenceServiceImpl> service;  // for a removal, the service that closes itself, if any
    uint8_t flag;
};

class ImsPresenceManager final : public uce::SlotManager {
public:
    ImsPresenceManager(const std::string& apiName, DaemonBase* loop, RcsProxy& proxy);
    ~ImsPresenceManager() override;

    std::shared_ptr<ndk::ICInterface> createInstance(const CreatableParams& params) override;
    void handleEvent(std::shared_ptr<ImsEvent> event) override;

    // From any thread. The service goes on working for as long as its client holds it.
    void removeService(unsigned int slot);
    // The same for a service that closes itself, or whose client died: it leaves only if it is still the slot's.
    void removeService(unsigned int slot, std::shared_ptr<ImsPresenceServiceImpl> closing);

    static std::atomic<ImsPresenceManager*> mImsPresenceManager;

private:
    static void presenceClientDied(void* cookie);
    void start(uint32_t slot, const std::shared_ptr<ImsPresenceServiceImpl>& service);
    void drop(uint32_t slot, const std::shared_ptr<ImsPresenceServiceImpl>& closing);

    std::map<uint32_t, std::weak_ptr<ImsPresenceServiceImpl>> mServices;  // by slot; RCS main thread only
    std::atomic<uint8_t> mFlag = 0;                                       // that of the latest `CreatableParams`
};
