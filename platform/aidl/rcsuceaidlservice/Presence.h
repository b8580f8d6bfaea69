// Capability discovery by presence, per slot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "aidl/rcsuceaidlservice/Types.h"
#include "binder/Binder.h"

namespace rcsuceaidlservice {

enum class SubscriptionState : int32_t { kActive = 0, kPending = 1, kTerminated = 2, kUnknown = 3 };

struct SubscriptionStatus {
    SubscriptionState state{};
    std::string terminationReason{};
    uint16_t value = 0;  // the module never sets it
};

struct SubscriptionInfo {
    std::string pidf{};
    std::string presentityUri{};
    SubscriptionStatus status{};
};

class IPresenceListener : public ndk::ICInterface {
public:
    static constexpr const char* descriptor = "vendor.veko.ims.rcsuceaidlservice.IPresenceListener";

    virtual ndk::ScopedAStatus onSubscriptionInfoReceived(int64_t userData, const SubscriptionStatus& status,
                                                          const std::vector<SubscriptionInfo>& contacts,
                                                          bool isList) = 0;
    virtual ndk::ScopedAStatus onCmdStatus(int64_t userData, UceStatusCode status) = 0;
    virtual ndk::ScopedAStatus onPublishTrigger(int32_t trigger) = 0;
    virtual ndk::ScopedAStatus onRepublishResponse(int64_t userData, const SipResponse& response) = 0;
    virtual ndk::ScopedAStatus onServiceStatus(ServiceStatus status) = 0;
    virtual ndk::ScopedAStatus onSipResponseReceived(int64_t userData, const SipResponse& response, uint16_t value) = 0;
    virtual ndk::ScopedAStatus onUnpublishSent() = 0;
};
using BnPresenceListener = ndk::BnCInterface<IPresenceListener>;

class IPresenceService : public ndk::ICInterface {
public:
    static constexpr const char* descriptor = "vendor.veko.ims.rcsuceaidlservice.IPresenceService";

    virtual ndk::ScopedAStatus closeService(UceStatusCode* status) = 0;
    virtual ndk::ScopedAStatus getContactCapability(const std::vector<std::string>& contactUris, int64_t userData,
                                                    UceStatusCode* status) = 0;
    virtual ndk::ScopedAStatus publishCapability(const std::string& pidf, int64_t userData, UceStatusCode* status) = 0;
};
using BnPresenceService = ndk::BnCInterface<IPresenceService>;

}  // namespace rcsuceaidlservice
