// Capability discovery by SIP OPTIONS for one SIM.
//
// The root service and the client share it. AIDL methods run on binder threads, post at most one request and return;
// listeners hear the results on the modem's delivery thread. The proxy and the loop outlive it.
#pragma once

#include "aidl/uceaidlservice/Options.h"
#include "uce/OptionsCapWrapper.h"
#include "uce/SimService.h"

class OptionsServiceEvent final : public uce::ListenerEvent<uceaidlservice::IOptionsListener> {
public:
    static constexpr const char* kName = "OptionsServiceEvent";

    OptionsServiceEvent(int64_t service, int64_t client, Type change,
                        std::shared_ptr<uceaidlservice::IOptionsListener> added = nullptr)
        : ListenerEvent(kName, service, client, change, std::move(added)) {}
};

struct OptionsCmdStatusWrapper {
    uceaidlservice::OptionsCmdId cmdId{};
    uceaidlservice::UceStatusCode status{};
    int64_t userData = 0;
    OptionsCapWrapper caps{};
};

class OptionsServiceImpl final : public uceaidlservice::BnOptionsService,
                                 public uce::SimService<uceaidlservice::IOptionsListener> {
public:
    using Listener = uceaidlservice::IOptionsListener;
    using UceStatus = uceaidlservice::UceStatus;

    // Alone: it answers what the network sends itself.
    OptionsServiceImpl(unsigned int instanceId, RcsProxy& proxy, DaemonBase* loop);
    // One of the instance's services that the owner of `answers` knows, and that leaves the answering to it.
    OptionsServiceImpl(unsigned int instanceId, RcsProxy& proxy, DaemonBase* loop,
                       std::shared_ptr<uce::AnswerBook> answers);
    ~OptionsServiceImpl() override;

    ndk::ScopedAStatus addListener(int64_t serviceHandle, const std::shared_ptr<Listener>& listener,
                                   int64_t clientHandle, UceStatus* status) override;
    ndk::ScopedAStatus getCapabilityInfo(int64_t serviceHandle, int64_t userData, UceStatus* status) override;
    ndk::ScopedAStatus getContactCapability(int64_t serviceHandle, const std::string& contactUri, int64_t userData,
                                            UceStatus* status) override;
    ndk::ScopedAStatus getContactListCapability(int64_t serviceHandle, const std::vector<std::string>& contactUris,
                                                int64_t userData, UceStatus* status) override;
    ndk::ScopedAStatus removeListener(int64_t serviceHandle, int64_t clientHandle, UceStatus* status) override;
    // A code that is no final SIP response is sent as 200 "OK".
    ndk::ScopedAStatus responseIncomingOptions(int64_t serviceHandle, int32_t tId, char16_t sipResponseCode,
                                               const std::string& reasonPhrase, const std::string& reasonHeader,
                                               const uceaidlservice::OptionsCapabilityInfo& capInfo, int8_t isContactBL,
                                               UceStatus* status) override;
    ndk::ScopedAStatus setCapabilityInfo(int64_t serviceHandle, const uceaidlservice::CapabilityInfo& capInfo,
                                         int64_t userData, UceStatus* status) override;

    void NotifyIpcResponse(RcsIpcResponse* response) override;
    void NotifyIpcIndication(RcsIpcIndication* indication) override;
    bool isOptionsEnabler(uint16_t instance) override { return instance == mInstanceId; }
    bool reportIncomingOptions(RcsIpcIndication& indication) override;
    bool answerIncomingOptions(RcsIpcIndication& indication) override;
    void handleEvent(std::shared_ptr<ImsEvent> event) override;

    // On the RCS main thread.
    // `fromCreate` is a `uce::ListenerOrigin`.
    void addlistener(int64_t serviceHandle, const std::shared_ptr<Listener>& listener, int64_t clientHandle,
                     int fromCreate);

private:
    UceStatus setCapabilityInfoInternal(int64_t serviceHandle, const CapabilityWrapper& caps, int64_t userData);
    UceStatus responseIncomingOptionsInternal(int64_t serviceHandle, int32_t tId, int16_t sipResponseCode,
                                              const std::string& reasonPhrase, const std::string& reasonHeader,
                                              const OptionsCapWrapper& caps, int8_t isContactBL);
    // False when something is too long for the record.
    static bool FillMyCdInfo(const CapabilityWrapper& caps, RCS_IPC_CDINFO& record);
    static bool FillIncomingOptionsResp(const OptionsCapWrapper& caps, RCS_IPC_CDSTATUSUPATE& record);

    void HandleIpcResponse(RcsIpcResponse* response);
    void HandleIpcIndication(RcsIpcIndication* indication);
    void handleCapabilityResult(const RcsIpcIndication& indication);
    // False when no listener heard of it.
    bool handleIncomingOptionsIndication(const RcsIpcIndication& indication);

    void TriggerServiceCreatedCb(int64_t serviceHandle);
    void notifyListenersCmdStatus(const OptionsCmdStatusWrapper& result);
};
