// Follows the dialogs of one slot and tells a subscriber when their media change and when they end.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "aidl/connectionaidlservice.h"
#include "aidl/rcssipaidlservice/Types.h"
#include "binder/DeathRecipient.h"
#include "imsframework/CallGate.h"
#include "imsframework/DaemonBase.h"
#include "sessionservice/ImsDialog.h"

// The SIP connection that began a dialog: a number that no other connection of the process has.
using DialogOwner = uint64_t;
// That of the dialogs that began outside any connection, which only a close of their Call-ID ends.
inline constexpr DialogOwner kNoDialogOwner = 0;

// A dialog as the session service knows it from its birth until its close is reported, beyond the Call-ID, which a
// later dialog may have: a number that no other dialog of the service has had.
using DialogNumber = uint64_t;

class ImsSessionServiceEvent final : public ImsEvent {
public:
    static constexpr const char* kName = "ImsSessionServiceEvent";
    enum class Type : int32_t { kUpdateSession = 1, kCloseTransaction = 2, kCloseAllTransactions = 3 };

    ImsSessionServiceEvent(Type eventType, const char* dialogCallId, std::vector<DialogNumber> eventDialogs)
        : ImsEvent(kName), type(eventType), callId(dialogCallId), dialogs(std::move(eventDialogs)) {}

    const Type type;
    const std::string callId;
    // The dialog updated, or those that the close ended when it was called: none for a Call-ID without a dialog.
    const std::vector<DialogNumber> dialogs;
};

// Made and kept by `ImsSessionServiceFactory`. Any thread may call; the subscriber is called on the event loop, one
// call at a time, and none begins once its replacement or its death notice has returned.
//
// A dialog belongs to the connection that began it: the close of all transactions, which a connection asks for
// itself and when it goes, ends that connection's dialogs alone. A close of a Call-ID ends its dialog whoever began
// it, and an update whose SDP was still being read when its dialog was closed is dropped. A close ends the dialogs
// that exist when it is called, although the subscriber hears of it from the event loop: a dialog that begins after
// the call, under the same Call-ID too, lives on.
class ImsSessionServiceImpl final : public connectionaidlservice::BnConnectionService, public ImsEventBase {
public:
    ImsSessionServiceImpl(DaemonBase* loop, int slot);
    ~ImsSessionServiceImpl() override;

    ndk::ScopedAStatus subscribeForSessionUpdate(
        const std::shared_ptr<connectionaidlservice::ISessionListener>& listener,
        connectionaidlservice::StatusCode* status) override;

    // For the slot's SIP connections; other modules of the daemon call the first.
    void updateSessionContent(std::string callId, std::vector<rcssipaidlservice::SessionData> sessions);
    void updateSessionContent(std::string callId, std::vector<rcssipaidlservice::SessionData> sessions,
                              DialogOwner owner);
    void closeTransaction(std::string callId);
    void closeAllTransaction(DialogOwner owner);

    void handleEvent(std::shared_ptr<ImsEvent> event) override;

    // A cookie names one subscription, so the late notice of a replaced subscriber does nothing.
    static void clientDiedCb(void* cookie);

private:
    struct Dialog {
        std::string callId;
        DialogOwner owner;
        ImsDialog dialog;
    };
    // An update whose SDP is being read, outside mDialogLock.
    struct Reading {
        std::string callId;
        DialogOwner owner;
        bool closed = false;  // its dialog was closed meanwhile
    };

    void post(ImsSessionServiceEvent::Type type, const std::string& callId, std::vector<DialogNumber> dialogs);
    // With mDialogLock held.
    template <typename Predicate>
    void closeReadings(Predicate closes);
    // Ends the live dialog under `callId`, if any, and adds its number to `ended`; with mDialogLock held. It stays in
    // mDialogs until its close is reported.
    void endDialog(const std::string& callId, std::vector<DialogNumber>& ended);
    void handleUpdateSession(const std::string& callId, const std::vector<DialogNumber>& dialogs);
    void handleCloseTransaction(const std::string& callId, const std::vector<DialogNumber>& dialogs);
    void handleCloseAllTransaction(const std::vector<DialogNumber>& dialogs);
    void execCloseTransaction(const std::string& callId);

    // A subscriber, and the gate that its calls pass: replacing it or its death closes the gate, as a close does.
    struct Subscription {
        explicit Subscription(std::shared_ptr<connectionaidlservice::ISessionListener> subscriber)
            : listener(std::move(subscriber)) {}
        const std::shared_ptr<connectionaidlservice::ISessionListener> listener;
        CallGate calls;
    };

    // Makes `call(listener)` unless there is no subscriber or its gate has closed; whether the call was made and
    // failed.
    template <typename Call>
    bool tellSubscriber(Call call) const;
    void dropSubscriber(uint32_t subscription);
    // Closes the gate of a subscription that has left mSessionListener, with no lock held.
    static void endSubscription(const std::shared_ptr<Subscription>& ended);

    mutable std::mutex mSubscriberLock;  // guards the next three
    std::shared_ptr<Subscription> mSessionListener;
    ndk::ScopedAIBinder_DeathRecipient mSessionDeathRecipient;
    uint32_t mSubscriptionCount = 0;

    const int32_t mServiceSlot;
    std::mutex mDialogLock;                          // guards the next five, and the dialogs
    std::map<DialogNumber, Dialog> mDialogs;         // the live ones, and those whose close is still to be reported
    std::map<std::string, DialogNumber> mDialogMap;  // the live ones, by Call-ID
    DialogNumber mDialogCount = 0;
    std::map<uint64_t, Reading> mReadings;  // by their count
    uint64_t mReadingCount = 0;
};
