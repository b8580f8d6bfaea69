// Capability discovery by SIP OPTIONS for one slot and one client, in single-registration mode.
//
// It lives while its client holds it; the manager knows it. AIDL methods run on binder threads; the listener hears
// the results on the modem's delivery thread. The proxy outlives it, and the manager too but as the process ends.
#pragma once

#include <map>
#include <mutex>

#include "aidl/rcsuceaidlservice/Options.h"
#include "uce/OptionsCapWrapper.h"
#include "uce/SlotService.h"

class ImsOptionsManager;

class ImsOptionsServiceImpl final : public rcsuceaidlservice::BnOptionsService, public uce::SlotService {
public:
    using UceStatusCode = rcsuceaidlservice::UceStatusCode;

    ImsOptionsServiceImpl(unsigned int slot, std::shared_ptr<rcsuceaidlservice::IOptionsListener> listener,
                          RcsProxy& proxy, ImsOptionsManager& manager);
    ~ImsOptionsServiceImpl() override;

    // On the RCS main thread: starts listening to the modem, tells the client whether the service is available, then
    // sends what the client asked for before.
    void initialize();

    ndk::ScopedAStatus closeService(UceStatusCode* status) override;
    // Takes two requests: the modem is given our own capabilities and, once it has accepted them, the contact.
    ndk::ScopedAStatus getContactCapability(const std::string& contactUri,
                                            const std::vector<std::string>& myCapabilities, int64_t userData,
                                            UceStatusCode* status) override;
    ndk::ScopedAStatus respondToIncomingOptions(int32_t tId, const rcsuceaidlservice::SipResponse& response,
                                                const std::vector<std::string>& myCapabilities, int8_t isContactBL,
                                                UceStatusCode* status) override;

    void NotifyIpcResponse(RcsIpcResponse* response) override;
    void NotifyIpcIndication(RcsIpcIndication* indication) override;
    bool isOptionsEnabler(uint16_t instance) override { return instance == mInstanceId; }
    bool reportIncomingOptions(RcsIpcIndication& indication) override;

    // How many queries wait for their first request's response, or had their wait end not long ago. For tests.
    size_t pendingQueries() {
        const std::lock_guard lock(mLock);
        return mPendingUris.size();
    }

private:
    UceStatusCode setCapabilityInfoInternal(const std::vector<std::string>& capabilities, int64_t userData);
    // False when something is too long for the record.
    static bool FillIncomingOptionsResp(unsigned int code, const char* reasonPhrase, const char* reasonHeader,
                                        const OptionsCapWrapper& caps, RCS_IPC_CDSTATUSUPATE& record);

    void continueQuery(int64_t userData, UceStatusCode status, uint32_t requestId);
    // Nothing when this service holds no query of `userData`.
    std::optional<std::string> takePendingUri(int64_t userData);
    // A query whose first request's response has not come within its wait has ended: its uri is forgotten on the
    // sweep thread, and at once when the queries kept have doubled since they were last looked over. With mLock held.
    void forgetLapsedLocked(bool whenDoubled);
    void handleAvailability(const RcsIpcIndication& indication);
    void handleCapabilityResult(const RcsIpcIndication& indication);

    ImsOptionsManager& mManager;
    const std::shared_ptr<rcsuceaidlservice::IOptionsListener> mListener;
    struct Pending {
        std::string uri;
        int64_t until = 0;  // when its first request's wait ends, on `android::uptimeMillis`
    };
    static constexpr size_t kLeastLookOver = 64;

    std::mutex mLock;                         // guards the rest
    std::map<int64_t, Pending> mPendingUris;  // by user data: the queries between their two requests
    size_t mLookOverAt = kLeastLookOver;      // how many are kept when they are next looked over
    uce::Sweeper::Entry mSweep{[this] {
        const std::lock_guard lock(mLock);
        forgetLapsedLocked(false);
    }};
};
