// Makes the options service of a slot for the factory, knows the slot's latest one, and tells the modem whether the
// slot has an options client. A service lives while its client holds it: one that its client lets go of ends.
//
// There is one at a time, which the factory owns. It outlives its queued events; a service that outlives it (as the
// process ends) touches nothing of it.
#pragma once

#include <atomic>
#include <map>

#include "optionsservice/ImsOptionsServiceImpl.h"

class ImsOptionsManagerEvent final : public ImsEvent {
public:
    static constexpr const char* kName = "ImsOptionsManagerEvent";

    ImsOptionsManagerEvent(uce::SlotChange change, unsigned int slotId, std::shared_ptr<ImsOptionsServiceImpl> created)
        : ImsEvent(kName), type(change), slot(slotId), service(std::move(created)) {}

    uce::SlotChange type;
    uint32_t slot;
    std::shared_ptr<ImsOptionsServiceImpl> service;  // for a removal, the service that closes itself, if any
};

class ImsOptionsManager final : public uce::SlotManager {
public:
    ImsOptionsManager(const std::string& apiName, DaemonBase* loop, RcsProxy& proxy);
    ~ImsOptionsManager() override;

    std::shared_ptr<ndk::ICInterface> createInstance(const CreatableParams& params) override;
    void handleEvent(std::shared_ptr<ImsEvent> event) override;

    // From any thread. The service goes on working for as long as its client holds it.
    void removeService(unsigned int slot);
    // The same for a service that closes itself, or whose client died: it leaves only if it is still the slot's.
    void removeService(unsigned int slot, std::shared_ptr<ImsOptionsServiceImpl> closing);

    static std::atomic<ImsOptionsManager*> mImsOptionsManager;

private:
    static void optionsClientDied(void* cookie);
    void start(uint32_t slot, const std::shared_ptr<ImsOptionsServiceImpl>& service);
    void drop(uint32_t slot, const std::shared_ptr<ImsOptionsServiceImpl>& closing);

    std::map<uint32_t, std::weak_ptr<ImsOptionsServiceImpl>> mServices;  // by slot; RCS main thread only
};
