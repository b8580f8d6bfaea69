/*
 * Screens the modem's messages for slot services, keeps the list of live services and limits how
 * many a client may hold. A creation goes through `admit`, which counts the service against its
 * client and posts the creation event. From `enter` until `leave` the service stands in
 * LiveServices, and the router offers it the indications of its manager's type. `retire` and the
 * service's destructor both go through `leave`, whose result tells the first from the second. The
 * shares and the live list have a lock each, and neither is held while a service's last reference
 * is dropped.
 */
#include "uce/SlotService.h"

#include <algorithm>
#include <array>

#include "imsframework/ImsLog.h"
#include "imsframework/ModemValues.h"
#include "imsframework/StatusCodes.h"

using rcsuceaidlservice::ServiceStatus;
using rcsuceaidlservice::UceStatusCode;

namespace uce {

// The position in the table is the modem's status, so the order of the entries matters: status 5
// gives 2, status 14 gives 10, and 2, 3, 4 and 13 share 0.
UceStatusCode SlotService::convertToUceStatusCode(unsigned short status) {
    static constexpr std::array kTable{-1, 1, 0, 0, 0, 2, 3, 4, 5, 6, 7, 8, 9, 0, 10};
    return lookUpStatus(kTable, status, UceStatusCode::kOther);
}

SlotService::SlotService(const char* tag, unsigned int slot, RcsProxy& proxy, SlotManager& manager)
    : ModemClient(tag, slot, proxy, manager.answers()), mLive(manager.live()), mUceVersion(proxy.mUceVersion.load()) {
    holdRequests();
}

// By now no weak pointer to this service can be locked, so it is looked up by serial. After
// `retire` the serial is gone from the list, `leave` gives false and the modem is not told twice.
SlotService::~SlotService() {
    if (const auto live = mLive.lock(); live != nullptr && live->leave(mInstanceId, serial())) {
        IMS_LOG(kFlow, "%s: its client let go of it, and it has gone", mTag);
    }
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
    // A version that cannot be decoded leaves the earlier one in force.
    if (const auto version = decodeVersion(*response)) {
        mUceVersion = *version;
        IMS_LOG(kFlow, "%s::Got Presence version %d", mTag, static_cast<int>(*version));
    }
    // False although the message was accepted: it is used up here, and the caller has nothing left
    // to do with it.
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
      mHandedOut(handedOut),
      // The options services of a slot are its options clients.
      mLive(std::make_shared<LiveServices>(proxy, handedOut == IndicationType::kIncomingOptions)) {
    // Done in the body, when the members that the router reads, mAnswers and mLive, have been
    // built.
    mProxy.AddListener(&mRouter);
}

SlotManager::~SlotManager() {
    mProxy.RemoveListener(&mRouter);
}

// Services live on slots alone: what comes for another instance is for none of them, and this manager leaves it be.
void SlotManager::Router::NotifyIpcIndication(RcsIpcIndication* indication) {
    if (indication != nullptr && isValidSlot(indication->getInstanceId()) &&
        indication->GetIndType() == mManager.mHandedOut) {
        mManager.mAnswers->route(*indication, [&] { return mManager.mLive->of(indication->getInstanceId()); });
    }
}

AnswerBook::Services LiveServices::of(uint32_t slot) const {
    AnswerBook::Services services;
    const std::lock_guard lock(mLock);
    for (const Live& live : mLive) {
        if (live.slot == slot) {
            // The lock fails for a service whose destructor has begun but has not reached `leave`
            // yet. The reference moves into the result, for dropping a last one here would run
            // that destructor, which takes mLock again.
            if (auto service = live.service.lock()) {
                services.push_back(std::move(service));
            }
        }
    }
    return services;
}

void LiveServices::enter(uint32_t slot, const std::shared_ptr<ModemClient>& service) {
    const std::lock_guard lock(mLock);
    mLive.push_back({slot, service->serial(), service});
    // Counted after the entry is added: 1 means the first of its slot, while a second service
    // makes it 2 and the modem hears nothing.
    if (std::ranges::count(mLive, slot, &Live::slot) == 1) {
        tellLocked(slot, kOptionsClientPresent);
    }
}

bool LiveServices::leave(uint32_t slot, uint64_t serial) {
    const std::lock_guard lock(mLock);
    // The serial alone finds the entry; `slot` serves the count and the notice below, so it must
    // be the one given to `enter`.
    const auto found = std::ranges::find(mLive, serial, &Live::serial);
    if (found == mLive.end()) {
        return false;
    }
    mLive.erase(found);
    if (std::ranges::count(mLive, slot, &Live::slot) == 0) {
        tellLocked(slot, kOptionsClientGone);
    }
    return true;
}

void LiveServices::tellLocked(uint32_t slot, int status) {
    if (mOptionsClients && isValidSlot(slot)) {
        mProxy.NotifyModemOptionsClientStatus(slot, status);
    }
}

bool SlotManager::admit(const char* tag, const CreatableParams& params, const std::shared_ptr<ImsEvent>& created,
                        std::weak_ptr<void> watched, const std::shared_ptr<ModemClient>& service) {
    // The uid belongs to the binder call being served, so this has to run on the thread of the
    // creation call and not in a posted event.
    const uid_t client = AIBinder_getCallingUid();
    if (!takeShare(client, service)) {
        IMS_LOG(kError, "%s : createInstance refused, client[%d] holds its %d services", tag, static_cast<int>(client),
                static_cast<int>(kServicesPerClient));
        return false;
    }
    const auto post = [&] { mLoop->postToQueue(this, created); };
    if (params.listener != nullptr) {
        mClients.watchBeside(params.slotId, *params.listener, std::move(watched), post);
    } else {
        post();
    }
    return true;
}

bool SlotManager::takeShare(uid_t client, const std::shared_ptr<ModemClient>& service) {
    std::vector<std::shared_ptr<ModemClient>> looked;  // released with no lock held
    const std::lock_guard lock(mSharesLock);
    size_t held = 0;
    // One pass drops the ended services of every client and counts the live ones of this client.
    // With 16 still hearing, the next is refused; once one of them has ended, the pass counts 15
    // and there is room.
    std::erase_if(mShares, [&](const auto& share) {
        auto made = share.second.lock();
        const bool ended = made == nullptr || !made->hearing();
        held += !ended && share.first == client ? 1 : 0;
        looked.push_back(std::move(made));
        return ended;
    });
    if (held >= kServicesPerClient) {
        return false;
    }
    mShares.emplace_back(client, service);
    return true;
}

}  // namespace uce
