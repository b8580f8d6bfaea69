// Capability discovery by presence for one slot and one client, in single-registration mode.
//
// The manager and the client share it. AIDL methods run on binder threads; the listener hears the results on the
// modem's delivery thread. The proxy and the manager outlive it.
#pragma once

#include <map>

#include "aidl/rcsuceaidlservice/Presence.h"
#include "uce/IMSPresenceXmlParser.h"
#include "uce/NotifySteps.h"
#include "uce/PresCapWrapper.h"
#include "uce/SlotService.h"

class ImsPresenceManager;

class ImsPresenceServiceImpl final : public rcsuceaidlservice::BnPresenceService, public uce::SlotService {
public:
    using UceStatusCode = rcsuceaidlservice::UceStatusCode;

    // `listener` is an `rcsuceaidlservice::IPresenceListener`, or empty.
    ImsPresenceServiceImpl(unsigned int slot, std::shared_ptr<ndk::ICInterface> listener, RcsProxy& proxy,
                           ImsPresenceManager& manager, unsigned char flag);
    ~ImsPresenceServiceImpl() override;

    // On the RCS main thread: starts listening to the modem, and tells the client whether the service is available.
    void initialize();

    ndk::ScopedAStatus closeService(UceStatusCode* status) override;
    ndk::ScopedAStatus getContactCapability(const std::vector<std::string>& contactUris, int64_t userData,
                                            UceStatusCode* status) override;
    ndk::ScopedAStatus publishCapability(const std::string& pidf, int64_t userData, UceStatusCode* status) override;

    void NotifyIpcResponse(RcsIpcResponse* response) override;
    void NotifyIpcIndication(RcsIpcIndication* indication) override;

    // On the delivery thread: hands the documents of the NOTIFY to the listener, then answers it: exactly once,
    // whatever it holds. Nothing of it is kept.
    void HandleIncomingNotifyMsg(UCE_IND_NOTIFYMSGRECEIVED* notify, unsigned int requestId, long userData);

    // Its steps.

    // The caller releases `*text` with `free`.
    static uce::NotifyResult ExtractGzipContent(const char* body, unsigned int length, char** text);
    static uce::NotifyKind GetContentType(const char* contentType);
    uce::NotifyResult HandlePidfNotify(const char* subscriptionState, const char* pidf, unsigned int requestId,
                                       long userData);
    uce::NotifyResult HandleMultiPartNotify(const char* subscriptionState, SipMultipartMessageBody* root,
                                            unsigned int requestId, long userData);
    // Whether the state is a known one. What the header does not give is not written.
    static bool ParseSubscribeStatus(const char* header, rcsuceaidlservice::SubscriptionStatus& status,
                                     unsigned short* expires);
    void RespondIncomingNotify(unsigned int transactionId, uce::NotifyResult result);
    static char* removeStartAndEndTagChar(char* text);
    static unsigned GetNumMultiPartMsg(SipMultipartMessageBody* part);

private:
    class DocumentTable;

    static constexpr const char* kTag = "ImsImsPresenceServiceImpl";

    UceStatusCode publishCapabilityInternal(const PresCapWrapper& caps, int64_t userData);

    void HandleIpcResponse(RcsIpcResponse* response);
    void HandleIpcIndication(RcsIpcIndication* indication);
    int64_t userDataOf(uint32_t requestId) const;
    void handleSipResponse(const RcsIpcIndication& indication, int64_t userData);
    void handleRepublishResponse(const RcsIpcIndication& indication, int64_t userData);
    void handleAvailability(const RcsIpcIndication& indication);
    uce::NotifyResult handleNotifyBody(const UCE_IND_NOTIFYMSGRECEIVED& notify, unsigned int requestId, long userData);
    void forgetIfTerminated(const rcsuceaidlservice::SubscriptionStatus& status, unsigned int requestId);

    ImsPresenceManager& mManager;
    const std::shared_ptr<rcsuceaidlservice::IPresenceListener> mListener;
    IMSPresenceXmlParser mParser;
    // The client's user data of the requests that the modem accepted, by request id. Delivery thread only.
    std::map<uint32_t, int64_t> mPublishMap;
    std::map<uint32_t, int64_t> mSubscriptionMap;
    [[maybe_unused]] const uint8_t mFlag;
};
