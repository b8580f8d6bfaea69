#include "sessionservice/ImsSessionServiceImpl.h"

#include <utility>

#include "imsframework/ImsLog.h"
#include "imsframework/ModemValues.h"
#include "sessionservice/ImsSessionServiceFactory.h"

using namespace connectionaidlservice;
using EventType = ImsSessionServiceEvent::Type;

namespace {

constexpr const char* kTag = "ImsSessionServiceImpl";

// A death cookie is the slot, above the number of the subscription on that slot.
constexpr int kCookieSlotShift = 32;

}  // namespace

ImsSessionServiceImpl::ImsSessionServiceImpl(DaemonBase* loop, int slot) : ImsEventBase(loop), mServiceSlot(slot) {
    IMS_LOG(kMilestone, "%s(%d): ImsSessionServiceImpl created for slot[%d] with this[%p]", kTag, slot, slot,
            static_cast<void*>(this));
}

ImsSessionServiceImpl::~ImsSessionServiceImpl() {
    IMS_LOG(kMilestone, "%s(%d): ~ImsSessionServiceImpl", kTag, mServiceSlot);
}

ndk::ScopedAStatus ImsSessionServiceImpl::subscribeForSessionUpdate(const std::shared_ptr<ISessionListener>& listener,
                                                                    StatusCode* status) {
    *status = StatusCode::kFailure;
    if (listener == nullptr) {
        IMS_LOG(kError, "%s(%d): subscribeForUpdate, Listener is null", kTag, mServiceSlot);
        return ndk::ScopedAStatus::ok();
    }
    ndk::ScopedAIBinder_DeathRecipient recipient(AIBinder_DeathRecipient_new(clientDiedCb));
    if (recipient == nullptr) {
        IMS_LOG(kError, "%s(%d): subscribeForUpdate, Death Receipient init Failed", kTag, mServiceSlot);
        return ndk::ScopedAStatus::ok();
    }
    IMS_LOG(kMilestone, "%s(%d): subscribeForUpdate, Death Receipient [%p] for Listener [%p]", kTag, mServiceSlot,
            static_cast<void*>(recipient.get()), static_cast<void*>(listener.get()));

    // The earlier subscriber and its recipient are released on return, with no lock held.
    std::unique_lock lock(mSubscriberLock);
    const auto replaced = std::exchange(mSessionListener, std::make_shared<Subscription>(listener));
    mSessionDeathRecipient.swap(recipient);
    void* const cookie = toUserData(int64_t{mServiceSlot} << kCookieSlotShift | ++mSubscriptionCount);
    const auto linked = AIBinder_linkToDeath(listener->asBinder().get(), mSessionDeathRecipient.get(), cookie);
    lock.unlock();
    endSubscription(replaced);

    if (linked == STATUS_DEAD_OBJECT) {
        clientDiedCb(cookie);  // it died during its own call, and no notice will come
    }
    *status = StatusCode::kSuccess;
    return ndk::ScopedAStatus::ok();
}

void ImsSessionServiceImpl::clientDiedCb(void* cookie) {
    const int64_t value = fromUserData(cookie);
    if (const auto service =
            ImsSessionServiceFactory::getSessionServiceImpl(static_cast<int>(value >> kCookieSlotShift))) {
        service->dropSubscriber(static_cast<uint32_t>(value));
    }
}

void ImsSessionServiceImpl::dropSubscriber(uint32_t subscription) {
    std::shared_ptr<Subscription> dropped;
    {
        const std::lock_guard lock(mSubscriberLock);
        if (subscription == mSubscriptionCount) {
            IMS_LOG(kError, "%s(%d) - clientDied()", kTag, mServiceSlot);
            dropped.swap(mSessionListener);
        }
    }
    endSubscription(dropped);
}

void ImsSessionServiceImpl::endSubscription(const std::shared_ptr<Subscription>& ended) {
    if (ended != nullptr) {
        ended->calls.close();
    }
}

template <typename Call>
bool ImsSessionServiceImpl::tellSubscriber(Call call) const {
    std::shared_ptr<Subscription> subscription;
    {
        const std::lock_guard lock(mSubscriberLock);
        subscription = mSessionListener;
    }
    return subscription != nullptr && subscription->calls.pass([&] { return !call(*subscription->listener).isOk(); });
}

void ImsSessionServiceImpl::updateSessionContent(std::string callId,
                                                 std::vector<rcssipaidlservice::SessionData> sessions) {
    updateSessionContent(std::move(callId), std::move(sessions), kNoDialogOwner);
}

void ImsSessionServiceImpl::updateSessionContent(std::string callId,
                                                 std::vector<rcssipaidlservice::SessionData> sessions,
                                                 DialogOwner owner) {
    uint64_t reading = 0;
    {
        const std::lock_guard lock(mDialogLock);
        reading = ++mReadingCount;
        mReadings.emplace(reading, Reading{callId, owner});
    }
    // Read before the lock, which the RCS main thread waits on: a host name may take seconds to resolve.
    const ImsDialog::ReadBodies bodies = ImsDialog::readBodies(sessions);
    const std::lock_guard lock(mDialogLock);
    if (mReadings.extract(reading).mapped().closed) {
        IMS_LOG(kMilestone, "%s(%d) - updateSessionContent: callID[%s] closed while its SDP was read, dropped", kTag,
                mServiceSlot, callId.c_str());
        return;
    }
    auto [live, isNew] = mDialogMap.try_emplace(callId, mDialogCount + 1);
    if (isNew) {
        IMS_LOG(kMilestone, "%s(%d) - updateSessionContent: create new ImsDialog for callID[%s] ", kTag, mServiceSlot,
                callId.c_str());
        mDialogs.emplace(++mDialogCount, Dialog{callId, owner, ImsDialog(callId)});
    }
    if (mDialogs.at(live->second).dialog.applyBodies(bodies)) {
        post(EventType::kUpdateSession, callId, {live->second});
    }
}

template <typename Predicate>
void ImsSessionServiceImpl::closeReadings(Predicate closes) {
    for (auto& [count, reading] : mReadings) {
        reading.closed = reading.closed || closes(reading);
    }
}

void ImsSessionServiceImpl::endDialog(const std::string& callId, std::vector<DialogNumber>& ended) {
    if (const auto live = mDialogMap.find(callId); live != mDialogMap.end()) {
        ended.push_back(live->second);
        mDialogMap.erase(live);
    }
}

void ImsSessionServiceImpl::closeTransaction(std::string callId) {
    std::vector<DialogNumber> ended;
    {
        const std::lock_guard lock(mDialogLock);
        closeReadings([&](const Reading& reading) { return reading.callId == callId; });
        endDialog(callId, ended);
    }
    post(EventType::kCloseTransaction, callId, std::move(ended));
}

void ImsSessionServiceImpl::closeAllTransaction(DialogOwner owner) {
    std::vector<DialogNumber> ended;
    {
        const std::lock_guard lock(mDialogLock);
        const auto owns = [&](const std::string& callId) {
            const auto live = mDialogMap.find(callId);
            return live != mDialogMap.end() && mDialogs.at(live->second).owner == owner;
        };
        closeReadings([&](const Reading& reading) { return reading.owner == owner || owns(reading.callId); });
        std::vector<std::string> owned;  // in Call-ID order
        for (const auto& [callId, number] : mDialogMap) {
            if (mDialogs.at(number).owner == owner) {
                owned.push_back(callId);
            }
        }
        for (const std::string& callId : owned) {
            endDialog(callId, ended);
        }
    }
    // A connection without dialogs has nothing to close: no event, and no line that says it closes them.
    if (!ended.empty()) {
        post(EventType::kCloseAllTransactions, {}, std::move(ended));
    }
}

void ImsSessionServiceImpl::post(EventType type, const std::string& callId, std::vector<DialogNumber> dialogs) {
    postKeepingAlive(ref(), std::make_shared<ImsSessionServiceEvent>(type, callId.c_str(), std::move(dialogs)));
}

void ImsSessionServiceImpl::handleEvent(std::shared_ptr<ImsEvent> event) {
    const auto* const sessionEvent = eventAs<ImsSessionServiceEvent>(event);
    if (sessionEvent == nullptr) {
        IMS_LOG(kError, "%s -handleEvent unxpected event[%s]", kTag, event != nullptr ? event->name.c_str() : "");
        return;
    }
    const std::string& callId = sessionEvent->callId;
    switch (sessionEvent->type) {
        case EventType::kUpdateSession:
            IMS_LOG(kMilestone, "%s -handleUpdateSession for callID[%s]", kTag, callId.c_str());
            handleUpdateSession(callId, sessionEvent->dialogs);
            break;
        case EventType::kCloseTransaction:
            IMS_LOG(kMilestone, "%s -handleCloseTransaction for callID[%s]", kTag, callId.c_str());
            handleCloseTransaction(callId, sessionEvent->dialogs);
            break;
        case EventType::kCloseAllTransactions:
            IMS_LOG(kMilestone, "%s -handleCloseAllTransaction", kTag);
            handleCloseAllTransaction(sessionEvent->dialogs);
            break;
    }
}

// The dialog that the update changed, whether still live or closed since: its close is reported after this.
void ImsSessionServiceImpl::handleUpdateSession(const std::string& callId, const std::vector<DialogNumber>& dialogs) {
    std::vector<SessionInfo> infos;
    {
        const std::lock_guard lock(mDialogLock);
        const auto found = dialogs.empty() ? mDialogs.end() : mDialogs.find(dialogs.front());
        if (found == mDialogs.end()) {
            IMS_LOG(kMilestone, "%s(%d) - handleUpdateSession but callID[%s] not present", kTag, mServiceSlot,
                    callId.c_str());
            return;
        }
        found->second.dialog.getSessionInfoVec(infos);
    }
    IMS_LOG(kMilestone, "%s(%d) - onSessionActive for callID[%s]", kTag, mServiceSlot, callId.c_str());
    if (tellSubscriber([&](ISessionListener& listener) { return listener.onSessionActive(callId, infos); })) {
        IMS_LOG(kFlow, "%s::: onSessionActive: FAILED to notify Client", kTag);
    }
}

void ImsSessionServiceImpl::handleCloseTransaction(const std::string& callId,
                                                   const std::vector<DialogNumber>& dialogs) {
    execCloseTransaction(callId);
    const std::lock_guard lock(mDialogLock);
    for (const DialogNumber number : dialogs) {
        mDialogs.erase(number);
    }
}

void ImsSessionServiceImpl::handleCloseAllTransaction(const std::vector<DialogNumber>& dialogs) {
    std::vector<std::string> closed;
    {
        const std::lock_guard lock(mDialogLock);
        for (const DialogNumber number : dialogs) {
            if (auto ended = mDialogs.extract(number)) {
                closed.push_back(std::move(ended.mapped().callId));
            }
        }
    }
    for (const std::string& callId : closed) {
        execCloseTransaction(callId);
    }
}

void ImsSessionServiceImpl::execCloseTransaction(const std::string& callId) {
    IMS_LOG(kMilestone, "%s(%d) - onSessionClosed for callID[%s] ", kTag, mServiceSlot, callId.c_str());
    tellSubscriber([&](ISessionListener& listener) { return listener.onSessionClosed(callId); });
}
