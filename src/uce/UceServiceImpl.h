// The root of capability discovery outside single-registration mode. It tells one client for which SIMs the service
// is up, makes the per-SIM services, and ends them all when the client dies.
//
// There is one at a time; the proxy and the loop outlive it. AIDL methods run on binder threads and leave the calling
// of listeners to the RCS main thread; modem messages come on the delivery thread.
#pragma once

#include <array>
#include <atomic>
#include <map>
#include <mutex>

#include "aidl/uceaidlservice/Root.h"
#include "binder/DeathRecipient.h"
#include "imsfactory/src/SlotClientWatch.h"
#include "imsframework/CallGate.h"
#include "uce/AnswerBook.h"
#include "uce/OptionsServiceImpl.h"
#include "uce/PresenceServiceImpl.h"
#include "uce/ServiceTable.h"

// One change of the service tables, on its way to the RCS main thread. What the change does not need stays empty.
struct localCbObj {
    std::shared_ptr<uceaidlservice::IPresenceListener> presenceListener{};
    std::shared_ptr<uceaidlservice::IOptionsListener> optionsListener{};
    int64_t clientHandle = 0;
    int64_t serviceHandle = 0;
    std::shared_ptr<PresenceServiceImpl> presenceService{};
    std::shared_ptr<OptionsServiceImpl> optionsService{};
    eInstanceID2 instanceId = 0;
};

class UceServiceEvent final : public ImsEvent {
public:
    static constexpr const char* kName = "UceServiceEvent";
    enum class Type : uint8_t {
        kPresenceCreated = 1,
        kDestroyPresence = 2,
        kOptionsCreated = 3,
        kDestroyOptions = 4,
        kListenerAdded = 6,
        kClientDied = 7,
    };

    explicit UceServiceEvent(Type change) : ImsEvent(kName), type(change) {}

    void setData(const localCbObj& change) { data = change; }

    localCbObj data;
    Type type;
};

class UceServiceImpl final : public uceaidlservice::BnUceService, public RcsRespIndListener, public ImsEventBase {
public:
    using UceStatus = uceaidlservice::UceStatus;

    // With `singleReg` it hears nothing from the modem and makes no services.
    UceServiceImpl(DaemonBase* loop, RcsProxy& proxy, bool singleReg);
    ~UceServiceImpl() override;

    ndk::ScopedAStatus addUceListener(const std::shared_ptr<uceaidlservice::IUceListener>& listener,
                                      UceStatus* status) override;
    // The listener learns the new service's handle from its created callback.
    ndk::ScopedAStatus createOptionsService(const std::shared_ptr<uceaidlservice::IOptionsListener>& listener,
                                            int64_t clientHandle, const std::string& iccId, UceStatus* status) override;
    ndk::ScopedAStatus createPresenceService(const std::shared_ptr<uceaidlservice::IPresenceListener>& listener,
                                             int64_t clientHandle, const std::string& iccId,
                                             UceStatus* status) override;
    ndk::ScopedAStatus destroyOptionsService(int64_t serviceHandle) override;
    ndk::ScopedAStatus destroyPresenceService(int64_t serviceHandle) override;
    ndk::ScopedAStatus getOptionsService(int64_t serviceHandle,
                                         std::shared_ptr<uceaidlservice::IOptionsService>* service) override;
    ndk::ScopedAStatus getPresenceService(int64_t serviceHandle,
                                          std::shared_ptr<uceaidlservice::IPresenceService>* service) override;

    void NotifyIpcResponse(RcsIpcResponse* response) override;
    void NotifyIpcIndication(RcsIpcIndication* indication) override;
    void handleEvent(std::shared_ptr<ImsEvent> event) override;

private:
    static constexpr const char* kTag = "UceServiceImpl";

    void postEvent(UceServiceEvent::Type type, const localCbObj& data = {});
    // The listener, with the gate that each call to it passes. Replacing or dropping the listener closes its gate.
    struct UceListener {
        std::shared_ptr<uceaidlservice::IUceListener> listener;
        std::shared_ptr<CallGate> calls;
    };
    UceListener uceListener() const;
    // Returns the cookie of the listener's death link. Once it returns, the listener that it replaces hears nothing
    // more.
    long setUceListener(std::shared_ptr<uceaidlservice::IUceListener> listener);
    // False when `cookie` is not that of the current listener. Once it returns true, the listener hears nothing more.
    bool dropUceListener(long cookie);

    // The life of the services.
    uceaidlservice::UceStatusCode checkCreation(const char* singleRegText, const char* modemNotReadyText) const;
    // Enters the service of the calling client in `table`: its handle, or nothing, with `refusedText` logged, when the
    // client holds its share.
    template <typename Service>
    std::optional<int64_t> enter(uce::ServiceTable<Service>& table, const std::shared_ptr<Service>& service,
                                 bool watched, const char* refusedText);
    void PresServiceCreatedCb(const localCbObj& created);
    void OptionServiceCreatedCb(const localCbObj& created);
    // By handle, or by the service itself when it is given: a handle may be had by a later service. Once one has
    // returned, the service hears nothing more, not even of a message that the root was handing out.
    void removePresenceService(int64_t serviceHandle, const std::shared_ptr<PresenceServiceImpl>& service);
    void removeOptionsService(int64_t serviceHandle, const std::shared_ptr<OptionsServiceImpl>& service);
    void OptionServiceDestroyed(const localCbObj& destroyed);
    bool hasStartedOptions(eInstanceID2 instance) const;
    void stopOptions(int64_t serviceHandle, eInstanceID2 instance);
    static void destroyServicesForCookie(void* cookie);
    void handleClientDied(void* cookie);
    void handleShimDied();
    // The death of the client of one service, whose listener it was made with.
    static void optionsClientDied(void* cookie);
    static void presenceClientDied(void* cookie);
    // Posts the `removal` of the service of a client of `clients` that died, as `removed` describes it.
    static void endServiceOf(void* cookie, SlotClientWatch UceServiceImpl::*clients, UceServiceEvent::Type removal,
                             localCbObj (*removed)(std::shared_ptr<void> service));
    // Posts the creation of `data`'s service, watching its client if it has a listener.
    void admit(SlotClientWatch& clients, const ndk::ICInterface* listener, std::weak_ptr<void> service,
               UceServiceEvent::Type type, const localCbObj& data);

    // The status of the SIMs. The three handlers return what the listener is to hear of the indication's SIM.
    using StatusChange = std::optional<uceaidlservice::UceStatusCode>;
    StatusChange handleServiceAvailable(const RcsIpcIndication& indication);
    StatusChange handleServiceDown(const RcsIpcIndication& indication);
    StatusChange handleInstanceStatus(const RcsIpcIndication& indication);
    // Through the listener's gate, so that a close that the listener makes meanwhile waits for no other thread, and
    // each status on its own, so that a listener replaced meanwhile hears no more of them.
    static void tellStatus(const UceListener& listener, uceaidlservice::UceStatusCode status, const std::string& iccId);
    void notifyStatusDownForActiveSubs();
    void notifyCurrentStatus();

    static std::atomic<UceServiceImpl*> m_pUceService;

    mutable std::mutex mListenerLock;  // guards mUceListener and mListenerCookie
    UceListener mUceListener;
    long mListenerCookie = 0;  // that of the current listener's death link
    ndk::ScopedAIBinder_DeathRecipient mDeathRecipient;
    uce::ServiceTable<PresenceServiceImpl> mPresenceServices;
    uce::ServiceTable<OptionsServiceImpl> mOptionsServices;
    // The clients of the services, each watched for its own services; by instance.
    SlotClientWatch mPresenceClients{presenceClientDied};
    SlotClientWatch mOptionsClients{optionsClientDied};
    // What the network sends a SIM, which the root hands to the SIM's services.
    const std::shared_ptr<uce::AnswerBook> mAnswers;
    // The options services that have started, with their instances; on the RCS main thread only. The modem is told
    // of an instance's options client when its first service starts and when its last one goes.
    std::map<int64_t, eInstanceID2> mStartedOptions;
    RcsProxy& mProxy;
    std::array<std::atomic<bool>, kInstanceCount> mInstanceCreated{};
    const bool mSingleReg;
};
