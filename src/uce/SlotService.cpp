#include "uce/SlotService.h"

#include <algorithm>
#include <array>

#include "imsframework/ImsLog.h"
#include "imsframework/ModemValues.h"
#include "imsframework/StatusCodes.h"

using rcsuceaidlservice::ServiceStatus;
using rcsuceaidlservice::UceStatusCode;

namespace uce {

UceStatusCode SlotService::convertToUceStatusCode(unsigned short status) {
    static constexpr std::array kTable{-1, 1, 0, 0, 0, 2, 3, 4, 5, 6, 7, 8, 9, 0, 10};
    return lookUpStatus(kTable, status, UceStatusCode::kOther);
}

SlotService::SlotService(const char* tag, unsigned int slot, RcsProxy& proxy, std::shared_ptr<AnswerBook> answers)
    : ModemClient(tag, slot, proxy, std::move(answers)), mUceVersion(proxy.mUceVersion.load()) {
    holdRequests();
}

bool SlotService::screen(RcsIpcResponse* response) {
    IMS_LOG(kFlow, "%s::HandleIpcResponse", mTag);
    if (!accept(response, mUceVersion)) {
        return false;
    }
    IMS_LOG(kMilestone, "%s::HandleIpcResponse userData:[%ld] requestId:[%d]", mTag,
            fromUserData(response->getUserData()), static_cast<int>(response->getRequestId()));
    if (response->getClientCmdId() != ClientCmdId::kUceVersion) {
        return true;
    }
    IMS_LOG(kFlow, "%s::HandleIpcResponse got Presence version", mTag);
    if (const auto version = decodeVersion(*response)) {
        mUceVersion = *version;
        IMS_LOG(kFlow, "%s::Got Presence version %d", mTag, static_cast<int>(*version));
    }
    return false;
}

bool SlotService::screen(RcsIpcIndication* indication) {
    if (indication != nullptr) {
        IMS_LOG(kFlow, "%s::HandleIpcIndication[%d]", mTag, static_cast<int>(indication->GetIndType()));
    }
    return accept(indication, mUceVersion);
}

ServiceStatus SlotService::initialStatus(RCS_SERVICE_ENABLER_TYPE enabler) const {
    if (mProxy.IsServiceAvailable(mInstanceId, enabler)) {
        IMS_LOG(kFlow, "%s::initialize Service is available", mTag);
        return ServiceStatus::kAvailable;
    }
    IMS_LOG(kFlow, "%s::initialize Service is unavailable", mTag);
    return ServiceStatus::kUnavailable;
}

SlotManager::SlotManager(const std::string& apiName, DaemonBase* loop, RcsProxy& proxy,
                         AIBinder_DeathRecipient_onBinderDied onClientDied, IndicationType handedOut)
    : ImsCreatableImpl(apiName),
      ImsEventBase(loop),
      mProxy(proxy),
      mClients(onClientDied),
      mAnswers(std::make_shared<AnswerBook>(proxy)),
      mHandedOut(handedOut) {
    mProxy.AddListener(&mRouter);
}

SlotManager::~SlotManager() {
    mProxy.RemoveListener(&mRouter);
}

// Services live on slots alone: what comes for another instance is for none of them, and this manager leaves it be.
void SlotManager::Router::NotifyIpcIndication(RcsIpcIndication* indication) {
    if (indication != nullptr && isValidSlot(indication->getInstanceId()) &&
        indication->GetIndType() == mManager.mHandedOut) {
        mManager.mAnswers->route(*indication, [&] { return mManager.liveServices(indication->getInstanceId()); });
    }
}

AnswerBook::Services SlotManager::liveServices(uint32_t slot) const {
    AnswerBook::Services services;
    const std::lock_guard lock(mLiveLock);
    for (const auto& [liveSlot, service] : mLive) {
        if (liveSlot == slot) {
            services.push_back(service);
        }
    }
    return services;
}

size_t SlotManager::enter(uint32_t slot, std::shared_ptr<ModemClient> service) {
    const std::lock_guard lock(mLiveLock);
    mLive.emplace_back(slot, std::move(service));
    return static_cast<size_t>(std::ranges::count(mLive, slot, &decltype(mLive)::value_type::first));
}

std::optional<size_t> SlotManager::leave(uint32_t slot, const ModemClient& service) {
    std::shared_ptr<ModemClient> left;  // released with no lock held
    const std::lock_guard lock(mLiveLock);
    const auto found = std::ranges::find_if(mLive, [&](const auto& live) { return live.second.get() == &service; });
    if (found == mLive.end()) {
        return std::nullopt;
    }
    left = std::move(found->second);
    mLive.erase(found);
    return static_cast<size_t>(std::ranges::count(mLive, slot, &decltype(mLive)::value_type::first));
}

void SlotManager::admit(const CreatableParams& params, const std::shared_ptr<ImsEvent>& created,
                        std::weak_ptr<void> service) {
    const auto post = [&] { mLoop->postToQueue(this, created); };
    if (params.listener != nullptr) {
        mClients.watchBeside(params.slotId, *params.listener, std::move(service), post);
    } else {
        post();
    }
}

}  // namespace uce
