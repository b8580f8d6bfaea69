#include "sessionservice/ImsSessionServiceFactory.h"

#include "imsframework/ImsLog.h"
#include "sessionservice/ImsSessionServiceImpl.h"

namespace {

constexpr const char* kTag = "ImsSessionServiceFactory";

}  // namespace

std::mutex ImsSessionServiceFactory::mImplLock;
// Never destroyed: the module's threads still run while the process exits.
ImsSessionServiceFactory::ServicesBySlot& ImsSessionServiceFactory::mImplMap = *new ServicesBySlot;

ImsSessionServiceFactory::ImsSessionServiceFactory(DaemonBase* loop)
    : ImsCreatableImpl("createConnectionService"), mLoop(loop) {
    IMS_LOG(kMilestone, "%s created with this[%p]", kTag, static_cast<void*>(this));
}

ImsSessionServiceFactory::~ImsSessionServiceFactory() {
    ServicesBySlot released;
    const std::lock_guard lock(mImplLock);
    released.swap(mImplMap);
}

std::shared_ptr<ndk::ICInterface> ImsSessionServiceFactory::createInstance(const CreatableParams& params) {
    const std::lock_guard lock(mImplLock);
    auto& service = mImplMap[params.slotId];
    if (service == nullptr) {
        service = ndk::SharedRefBase::make<ImsSessionServiceImpl>(mLoop, params.slotId);
        IMS_LOG(kMilestone, "%s createInstance for slot[%d] with [%p]", kTag, params.slotId,
                static_cast<void*>(service.get()));
    }
    return service;
}

std::shared_ptr<ImsSessionServiceImpl> ImsSessionServiceFactory::getSessionServiceImpl(int slot) {
    const std::lock_guard lock(mImplLock);
    const auto found = mImplMap.find(slot);
    return found != mImplMap.end() ? found->second : nullptr;
}
