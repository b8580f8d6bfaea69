// Capability discovery by presence for one slot and one client, in single-registration mode.
//
// It lives while its client holds it; the manager knows it. AIDL methods run on binder threads; the listener hears
// the results on the modem's delivery thread. The proxy outlives it, and the manager too but as the process ends.
#pragma once

#include <map>
#include <mutex>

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

    // On the RCS main thread: starts listening to the modem, tells the client whether the service is available, then
    // sends what the client asked for before.
    void initialize();

    ndk::ScopedAStatus closeService(UceStatusCode* status) override;
    ndk::ScopedAStatus getContactCapability(const std::vector<std::string>& contactUris, int64_t userData,
                                            UceStatusCode* status) override;
    ndk::ScopedAStatus publishCapability(const std::string& pidf, int64_t userData, UceStatusCode* status) override;

    void NotifyIpcResponse(RcsIpcResponse* response) override;
    void NotifyIpcIndication(RcsIpcIndication* indication) override;
    std::optional<uce::NotifyAnswer> readNotify(RcsIpcIndication& indication) override;

    // On the delivery thread: hands the documents of the NOTIFY to the listener, then answers it: exactly once,
    // whatever it holds. Nothing of it is kept.
    void HandleIncomingNotifyMsg(UCE_IND_NOTIFYMSGRECEIVED* notify, unsigned int requestId, long userData);

    // How many requests the two maps keep. For tests.
    size_t rememberedRequests() const {
        const std::lock_guard lock(mRememberedLock);
        return mPublishMap.size() + mSubscriptionMap.size();
    }

    // Its steps, in the codes of the module's interface: the results are `uce::NotifyResult` values and the content
    // type a `uce::NotifyKind`.

    // The caller releases `*text` with `free`.
    unsigned ExtractGzipContent(const char* body, unsigned int length, char** text);
    unsigned GetContentType(const char* contentType);
    unsigned HandlePidfNotify(const char* subscriptionState, const char* pidf, unsigned int requestId, long userData);
    unsigned HandleMultiPartNotify(const char* subscriptionState, SipMultipartMessageBody* root, unsigned int requestId,
                                   long userData);
    // 1 when the state is a known one, else 0. What the header does not give is not written.
    unsigned ParseSubscribeStatus(const char* header, rcsuceaidlservice::SubscriptionStatus& status,
                                  unsigned short* expires);
    // Answers with the SIP code of a pipeline result; a value that is none answers 400.
    void RespondIncomingNotify(unsigned int transactionId, int result);
    char* removeStartAndEndTagChar(char* text);
    unsigned GetNumMultiPartMsg(SipMultipartMessageBody* part);

private:
    class DocumentTable;

    static constexpr const char* kTag = "ImsImsPresenceServiceImpl";

    UceStatusCode publishCapabilityInternal(const PresCapWrapper& caps, int64_t userData);

    void HandleIpcResponse(RcsIpcResponse* response);
    void HandleIpcIndication(RcsIpcIndication* indication);
    // The user data of an answer to the request of `requestId`, 0 when none is kept; a record of an id that the
    // module did not set lives kAnswerWaitMillis from each answer.
    int64_t userDataOf(uint32_t requestId);
    void handleSipResponse(const RcsIpcIndication& indication, int64_t userData);
    void handleRepublishResponse(const RcsIpcIndication& indication, int64_t userData);
    void handleAvailability(const RcsIpcIndication& indication);
    // The typed forms of the steps above.
    static uce::NotifyResult extractGzip(const char* body, unsigned int length, char** text);
    uce::NotifyResult handlePidf(const char* subscriptionState, const char* pidf, unsigned int requestId,
                                 long userData);
    uce::NotifyResult handleMultiPart(const char* subscriptionState, SipMultipartMessageBody* root,
                                      unsigned int requestId, long userData);
    static bool parseSubscriptionState(const char* header, rcsuceaidlservice::SubscriptionStatus& status,
                                       unsigned short* expires);
    void respond(unsigned int transactionId, uce::NotifyResult result);
    // Within the bound on a NOTIFY's lines.
    uce::NotifyResult handleNotifyBody(const UCE_IND_NOTIFYMSGRECEIVED& notify, unsigned int requestId, long userData);
    uce::NotifyResult readBody(const UCE_IND_NOTIFYMSGRECEIVED& notify, unsigned int requestId, long userData);
    void forgetIfTerminated(const rcsuceaidlservice::SubscriptionStatus& status, unsigned int requestId);

    // What is kept of a request that the modem accepted, so that its later answers carry the client's user data.
    struct Remembered {
        int64_t userData = 0;
        int64_t until = 0;  // for an id that the module did not set, when it is forgotten; on `android::uptimeMillis`
    };
    using RememberedMap = std::map<uint32_t, Remembered>;  // by request id

    // Keeps `userData` under `requestId` in `requests`, one of the two maps: for one of the module's ids while the
    // request is open, for another kAnswerWaitMillis from its latest answer.
    void remember(RememberedMap& requests, uint32_t requestId, int64_t userData);
    // Whether the request of one of the module's ids has closed.
    bool closed(uint32_t requestId) const;
    // Forgets what the maps keep of `requestId` once the request has closed, or for an id that the module did not
    // set, when `refused`.
    void forgetIfClosed(uint32_t requestId, bool refused);
    // Forgets what has closed or lapsed, and all of it once the service has ended. With mRememberedLock held.
    void forgetEndedLocked();

    static constexpr size_t kLeastLookOver = 64;

    ImsPresenceManager& mManager;
    const std::shared_ptr<rcsuceaidlservice::IPresenceListener> mListener;
    IMSPresenceXmlParser mParser;
    mutable std::mutex mRememberedLock;  // guards the two maps and mLookOverAt
    // The client's user data of the requests that the modem accepted, by request id.
    RememberedMap mPublishMap;
    RememberedMap mSubscriptionMap;
    size_t mLookOverAt = kLeastLookOver;  // how many the maps keep when they are next looked over
    [[maybe_unused]] const uint8_t mFlag;
    uce::Sweeper::Entry mSweep{[this] {
        const std::lock_guard lock(mRememberedLock);
        forgetEndedLocked();
    }};
};
