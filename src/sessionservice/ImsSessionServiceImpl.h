// Follows the dialogs of one slot and tells a subscriber when their media change and when they end.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "aidl/connectionaidlservice.h"
#include "aidl/rcssipaidlservice/Types.h"
#include "binder/DeathRecipient.h"
#include "imsframework/DaemonBase.h"
#include "sessionservice/ImsDialog.h"

class ImsSessionServiceEvent final : public ImsEvent {
public:
    static constexpr const char* kName = "ImsSessionServiceEvent";
    enum class Type : int32_t { kUpdateSession = 1, kCloseTransaction = 2, kCloseAllTransactions = 3 };

    explicit ImsSessionServiceEvent(Type eventType, const char* dialogCallId = "")
        : ImsEvent(kName), type(eventType), callId(dialogCallId) {}

    const Type type;
    const std::string callId;
};

// Made and kept by `ImsSessionServiceFactory`. Any thread may call; the subscriber is called on the event loop.
class ImsSessionServiceImpl final : public connectionaidlservice::BnConnectionService, public ImsEventBase {
public:
    ImsSessionServiceImpl(DaemonBase* loop, int slot);
    ~ImsSessionServiceImpl() override;

    ndk::ScopedAStatus subscribeForSessionUpdate(
        const std::shared_ptr<connectionaidlservice::ISessionListener>& listener,
        connectionaidlservice::StatusCode* status) override;

    // For the slot's SIP connections.
    void updateSessionContent(std::string callId, std::vector<rcssipaidlservice::SessionData> sessions);
    void closeTransaction(std::string callId);
    void closeAllTransaction();

    void handleEvent(std::shared_ptr<ImsEvent> event) override;

    // A cookie names one subscription, so the late notice of a replaced subscriber does nothing.
    static void clientDiedCb(void* cookie);

private:
    void post(ImsSessionServiceEvent::Type type, const std::string& callId = {});
    void handleUpdateSession(const std::string& callId);
    void handleCloseTransaction(const std::string& callId);
    void handleCloseAllTransaction();
    void execCloseTransaction(const std::string& callId);

    std::shared_ptr<connectionaidlservice::ISessionListener> subscriber() const;
    void dropSubscriber(uint32_t subscription);

    mutable std::mutex mSubscriberLock;  // guards the next three
    std::shared_ptr<connectionaidlservice::ISessionListener> mSessionListener;
    ndk::ScopedAIBinder_DeathRecipient mSessionDeathRecipient;
    uint32_t mSubscriptionCount = 0;

    const int32_t mServiceSlot;
    std::map<std::string, ImsDialog> mDialogMap;  // by Call-ID
    std::mutex mDialogLock;                       // guards mDialogMap and its dialogs
};
