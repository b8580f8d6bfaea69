#include "host/HostDaemon.h"

#include <dlfcn.h>

#include <future>

#include "imsframework/DaemonBase.h"

namespace {

// An event that is its own handler, and tells when its turn has come.
class Marker final : public ImsEvent, public ImsEventBase {
public:
    Marker() : ImsEvent("Marker"), ImsEventBase(nullptr) {}
    void handleEvent(std::shared_ptr<ImsEvent> /*event*/) override { reached.set_value(); }

    std::promise<void> reached;
};

}  // namespace

HostDaemon::HostDaemon(bool singleReg)
    : mFactory(ImsFactoryImpl::getImsFacoryServiceInstance()), mMain(singleReg, mFactory.get()) {}

HostDaemon* HostDaemon::start(bool singleReg) {
    const auto initRcsService = reinterpret_cast<IImsService* (*)()>(dlsym(RTLD_DEFAULT, "initRcsService"));
    if (initRcsService == nullptr) {
        return nullptr;
    }
    static auto* const daemon = new HostDaemon(singleReg);
    daemon->mFactory->start(singleReg);
    daemon->mFactory->updateModemRcmIpcVersion(ModemControl::kRcsIpcVersion);
    daemon->mFactory->updateModemUceVersion(ModemControl::kUceVersion);

    daemon->mModule = initRcsService();
    daemon->mModule->initialize(&daemon->mMain);
    daemon->mModule->startService();
    daemon->waitForMainLoop();
    return daemon;
}

void HostDaemon::waitForMainLoop() {
    const auto marker = std::make_shared<Marker>();
    const auto reached = marker->reached.get_future();
    mModem.waitForModuleLoop().postToQueue(marker.get(), marker);
    reached.wait();
}
