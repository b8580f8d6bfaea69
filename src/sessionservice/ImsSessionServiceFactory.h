// Makes and keeps the one session service of each slot. Any thread may call.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "imsfactory/src/ImsCreatableImpl.h"

class DaemonBase;
class ImsSessionServiceImpl;

// A process has one at a time. `loop` outlives the services.
class ImsSessionServiceFactory final : public ImsCreatableImpl {
public:
    explicit ImsSessionServiceFactory(DaemonBase* loop);
    ~ImsSessionServiceFactory() override;

    // The same service for every call with the slot.
    std::shared_ptr<ndk::ICInterface> createInstance(const CreatableParams& params) override;

    // Null while no client has asked for the slot's service.
    static std::shared_ptr<ImsSessionServiceImpl> getSessionServiceImpl(int slot);

private:
    using ServicesBySlot = std::map<int32_t, std::shared_ptr<ImsSessionServiceImpl>>;

    static std::mutex mImplLock;  // guards mImplMap
    static ServicesBySlot& mImplMap;

    DaemonBase* const mLoop;
};
