// Capability discovery by presence for one SIM.
//
// The root service and the client share it. AIDL methods run on binder threads, post at most one request and return;
// listeners hear the results on the modem's delivery thread. The proxy and the loop outlive it.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "aidl/uceaidlservice/Presence.h"
#include "uce/IMSPresenceXmlParser.h"
#include "uce/ListDocuments.h"
#include "uce/NotifySteps.h"
#include "uce/PresCapWrapper.h"
#include "uce/PresenceTupleWrapper.h"
#include "uce/SimService.h"

namespace uce {

// A NOTIFY's tuples in the listeners' form, made as each document is decoded, so that no record of a tuple is made.
// A list's documents are kept in its table rather than on the chain of its collector. A collector that the service is
// given from outside has none of this: its documents keep their records until delivery.
struct ConvertedTuples {
    std::optional<TupleInfos> arriving;   // of the document being added
    std::optional<uint32_t> arrivingFor;  // the entry of `list` that the document being added takes
    std::optional<ListDocuments> list;    // of a list, once its resources are known; holds the rest
};

}  // namespace uce

class PresServiceEvents final : public uce::ListenerEvent<uceaidlservice::IPresenceListener> {
public:
    static constexpr const char* kName = "PresServiceEvents";

    PresServiceEvents(int64_t service, int64_t client, Type change,
                      std::shared_ptr<uceaidlservice::IPresenceListener> added = nullptr)
        : ListenerEvent(kName, service, client, change, std::move(added)) {}
};

class PresenceServiceImpl final : public uceaidlservice::BnPresenceService,
                                  public uce::SimService<uceaidlservice::IPresenceListener> {
public:
    using Listener = uceaidlservice::IPresenceListener;
    using UceStatus = uceaidlservice::UceStatus;

    // Alone: it answers what the network sends itself.
    PresenceServiceImpl(unsigned int instanceId, RcsProxy& proxy, DaemonBase* loop);
    // One of the instance's services that the owner of `answers` knows, and that leaves the answering to it.
    PresenceServiceImpl(unsigned int instanceId, RcsProxy& proxy, DaemonBase* loop,
                        std::shared_ptr<uce::AnswerBook> answers);
    ~PresenceServiceImpl() override;

    ndk::ScopedAStatus addListener(int64_t serviceHandle, const std::shared_ptr<Listener>& listener,
                                   int64_t clientHandle, UceStatus* status) override;
    ndk::ScopedAStatus getContactCapability(int64_t serviceHandle, const std::string& contactUri, int64_t userData,
                                            UceStatus* status) override;
    ndk::ScopedAStatus getContactListCapability(int64_t serviceHandle, const std::vector<std::string>& contactUris,
                                                int64_t userData, UceStatus* status) override;
    ndk::ScopedAStatus publishCapability(int64_t serviceHandle, const uceaidlservice::PresenceCapabilityInfo& info,
                                         int64_t userData, UceStatus* status) override;
    ndk::ScopedAStatus reEnableService(int64_t serviceHandle, int64_t userData, UceStatus* status) override;
    ndk::ScopedAStatus removeListener(int64_t serviceHandle, int64_t clientHandle, UceStatus* status) override;
    ndk::ScopedAStatus setNewFeatureTag(int64_t serviceHandle, const uceaidlservice::FeatureDesc& featureDesc,
                                        const uceaidlservice::PresServiceInfo& info, int64_t userData,
                                        UceStatus* status) override;

    void NotifyIpcResponse(RcsIpcResponse* response) override;
    void NotifyIpcIndication(RcsIpcIndication* indication) override;
    void handleEvent(std::shared_ptr<ImsEvent> event) override;
    std::optional<uce::NotifyAnswer> readNotify(RcsIpcIndication& indication) override;

    // On the RCS main thread. Every listener hears anew whether the service is available.
    // `fromCreate` is a `uce::ListenerOrigin`.
    void addListener(int64_t serviceHandle, const std::shared_ptr<Listener>& listener, int64_t clientHandle,
                     int fromCreate);

    // Delivers what the NOTIFY carries to the listeners, then answers it: exactly once, whatever it holds. Nothing of
    // it is kept.
    void HandleIncomingNotifyMsg(UCE_IND_NOTIFYMSGRECEIVED* notify, unsigned int requestId);

    // Its steps, in the codes of the module's interface: the results are `uce::NotifyResult` values, the content
    // type a `uce::NotifyKind` and the answer a SIP code. The documents gather in a collector, which is delivered
    // when none is pending any more.

    // The caller releases `*text` with `free`.
    unsigned imspExtractGzipContent(const char* body, unsigned int length, char** text);
    unsigned imspGetContentType(const char* contentType);
    unsigned imspHandleMultiPartNotify(const char* subscriptionState, unsigned int requestId,
                                       SipMultipartMessageBody* root);
    unsigned imspHandleRlmiNotify(int unused, xrPresenceEnNotify* collector, const char* rlmi);
    unsigned imspHandlePidfNotify(const char* subscriptionState, unsigned int requestId, xrPresenceEnNotify* collector,
                                  const char* pidf, const char* contentId);
    // Moves the tuples of `document` to the collector.
    unsigned IMSP_Helper_AddResourceInfoToList(const char* subscriptionState, unsigned int requestId,
                                               const char* contentId, xrRichPresenceNotifyIndvResource* document,
                                               xrPresenceEnNotify* collector);
    void IMSP_Helper_SendNotifyInd(xrPresenceEnNotify* collector, unsigned int requestId,
                                   const char* subscriptionState);
    // 1 when the state is a known one, else 0. What the header does not give is not written.
    unsigned imspParseSubscibeStatus(const char* header, uceaidlservice::PresSubscriptionState* state,
                                     unsigned short* expires, char* reason, unsigned short reasonSize);
    void FreeNotifyData(xrPresenceEnNotify* collector);
    // A code above 65535 is refused with a log line: the answer carries 16 bits.
    void RespondIncomingNotify(unsigned int transactionId, unsigned int sipCode);
    char* removeStartAndEndTagChar(char* text);
    unsigned imspGetNumMultiPartMsg(SipMultipartMessageBody* part);
    void NotifyListener_ContactCapInfoReceived(char* entity, std::vector<PresenceTupleWrapper>& wrappers);
    void NotifyListener_ContactListCapInfoReceived(uceaidlservice::PresRlmiInfo* list,
                                                   std::vector<uceaidlservice::PresResInfo>* resources);

private:
    UceStatus publishCapabilityInternal(int64_t serviceHandle, const PresCapWrapper& caps, int64_t userData);
    // False when something is too long for the record.
    static bool FillPublishMyCapInfo(const PresCapWrapper& caps, RCS_IPC_PUBLISHMYCAP& record);
    static bool FillPresServiceInfo(const std::string& featureTag, const uceaidlservice::PresServiceInfo& info,
                                    RCS_IPC_PRES_SERVICE_INFO& record);

    void HandleIpcResponse(RcsIpcResponse* response);
    void HandleIpcIndication(RcsIpcIndication* indication);
    void handleSipResponse(const RcsIpcIndication& indication);
    // `modemCmd` is a `ClientCmdId`.
    static uceaidlservice::PresCmdId GetPresenceClientCommandID(unsigned short modemCmd);
    static uceaidlservice::PresPublishTriggerType mapToHidlUceTriggerType(int32_t modemTrigger);

    void TriggerServiceCreatedCb(int64_t serviceHandle);
    void notifyListenersCmdStatus(const uceaidlservice::PresCmdStatus& status);
    void notifyListenersOnPublishTrigger(uceaidlservice::PresPublishTriggerType trigger);
    void notifyListenersOnSipResponseReceived(const uceaidlservice::PresSipResponse& response);
    void notifyListenersOnUnpublishSent();

    // The typed forms of the steps above.
    static uce::NotifyResult extractGzip(const char* body, unsigned int length, char** text);
    uce::NotifyResult handleMultiPart(const char* subscriptionState, unsigned int requestId,
                                      SipMultipartMessageBody* root);
    // The document is `rlmi` up to its first NUL, if it holds one.
    uce::NotifyResult handleRlmi(xrPresenceEnNotify* collector, std::string_view rlmi);
    // The document is `pidf` up to its first NUL, if it holds one.
    uce::NotifyResult handlePidf(const char* subscriptionState, unsigned int requestId, xrPresenceEnNotify* collector,
                                 std::string_view pidf, const char* contentId, uce::ConvertedTuples* converted);
    uce::NotifyResult addResourceInfo(const char* subscriptionState, unsigned int requestId, const char* contentId,
                                      xrRichPresenceNotifyIndvResource* document, xrPresenceEnNotify* collector,
                                      uce::ConvertedTuples* converted);
    static bool parseSubscriptionState(const char* header, uceaidlservice::PresSubscriptionState* state,
                                       unsigned short* expires, char* reason, unsigned short reasonSize);

    // Within the bound on a NOTIFY's lines.
    uce::SipCode handleNotifyBody(const UCE_IND_NOTIFYMSGRECEIVED& notify, unsigned int requestId);
    uce::SipCode readBody(const UCE_IND_NOTIFYMSGRECEIVED& notify, unsigned int requestId);
    uce::NotifyResult collectList(xrPresenceEnNotify* collector, SipMultipartMessageBody* root);
    uce::NotifyResult collectDocuments(const char* subscriptionState, unsigned int requestId,
                                       xrPresenceEnNotify& collector, const SipMultipartMessageBody* part,
                                       uce::ConvertedTuples& converted);
    void countDownDocuments(const char* subscriptionState, unsigned int requestId, xrPresenceEnNotify& collector,
                            uce::ConvertedTuples* converted);
    void sendNotifyInd(xrPresenceEnNotify* collector, unsigned int requestId, const char* subscriptionState,
                       uce::ConvertedTuples* converted);
    void deliverList(const xrPresenceEnNotify& collector, uceaidlservice::PresRlmiInfo listInfo,
                     uce::ConvertedTuples* converted);
    void notifyContactCapInfo(const char* entity, const std::vector<uceaidlservice::PresTupleInfo>& tuples);

    IMSPresenceXmlParser mParser;
};
