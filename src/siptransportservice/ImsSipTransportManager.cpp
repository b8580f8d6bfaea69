#include "siptransportservice/ImsSipTransportManager.h"

#include <utility>

#include "imsframework/DaemonBaseImpl.h"
#include "imsframework/ImsLog.h"
#include "imsframework/ModemValues.h"
#include "siptransportservice/ImsSipTransportServiceImpl.h"

namespace {

constexpr const char* kTag = "ImsSipTransportManager";

}  // namespace

const std::vector<std::string> ImsSipTransportManager::mSupportedRcsSipVersions{"RcsSipTransportService"};
std::atomic<ImsSipTransportManager*> ImsSipTransportManager::mImsSipTransportManager = nullptr;

ImsSipTransportManager::ImsSipTransportManager(DaemonBaseImpl* loop)
    : ImsCreatableImpl(mSupportedRcsSipVersions),
      mLoop(loop),
      mLateAnswers(std::make_shared<connection::LateAnswers>(*RcsProxy::getInstance())) {
    IMS_LOG(kFlow, "%s : Ctor", kTag);
    mImsSipTransportManager = this;
}

ImsSipTransportManager::~ImsSipTransportManager() {
    IMS_LOG(kMilestone, "%s : Dtor", kTag);
    mImsSipTransportManager = nullptr;
}

std::shared_ptr<ndk::ICInterface> ImsSipTransportManager::createInstance(const CreatableParams& params) {
    IMS_LOG(kFlow, "%s : createInstance called", kTag);
    const auto slot = static_cast<uint32_t>(params.slotId);
    const auto listener = std::static_pointer_cast<rcssipaidlservice::ISipTransportListener>(params.listener);

    mLateAnswers->expire();  // so that the handle tags of services whose answers are no longer awaited are free
    const uid_t client = AIBinder_getCallingUid();
    connection::Charge charge = mShares.take(client);
    if (charge == nullptr) {
        IMS_LOG(kError, "%s : createInstance refused, client[%d] holds its %d services", kTag, static_cast<int>(client),
                static_cast<int>(kServicesPerClient));
        return nullptr;
    }

    IMS_LOG(kFlow, "%s : createInstance:  before calling ImsSipTransportServiceImpl ctor", kTag);
    auto service = ndk::SharedRefBase::make<ImsSipTransportServiceImpl>(listener, mLoop, slot);
    service->start(mLateAnswers, std::move(charge));

    std::shared_ptr<ImsSipTransportServiceImpl> replaced;  // released with no lock held
    mClients.watch(slot, *listener, [&] { replaced = std::exchange(mServiceMap[slot], service); });
    return service;
}

void ImsSipTransportManager::sipTransportClientDied(void* cookie) {
    IMS_LOG(kMilestone, "ImsSipTransportManager: sipTransport Client died. cookie:%d",
            static_cast<int>(fromUserData(cookie)));
    if (ImsSipTransportManager* const manager = mImsSipTransportManager) {
        manager->handleClientDied(cookie);
    }
}

void ImsSipTransportManager::handleClientDied(void* cookie) {
    IMS_LOG(kMilestone, "ImsSipTransportManager: handleClientDied. cookie:%d", static_cast<int>(fromUserData(cookie)));
    if (cookie == nullptr) {
        IMS_LOG(kError, "ImsSipTransportManager: handleClientDied - unable to typecast the cookie");
        return;
    }
    decltype(mServiceMap)::node_type removed;  // released with no lock held
    mClients.clientDied(cookie, [&](uint32_t slot) { removed = mServiceMap.extract(slot); });
    IMS_LOG(kMilestone, "ImsSipTransportManager:  deathListCleared");
}
