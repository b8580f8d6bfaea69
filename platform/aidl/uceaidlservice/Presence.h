// Capability discovery by presence, per SIM.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "aidl/uceaidlservice/Types.h"
#include "binder/Binder.h"

namespace uceaidlservice {

enum class PresCmdId : int32_t {
    kPublishCapability = 0,
    kGetContactCapability = 1,
    kGetContactListCapability = 2,
    kSetNewFeatureTag = 3,
    kReEnableService = 4,
    kUnknown = 5,
};

// Why the client should publish anew. The values without a name here come from the modem.
enum class PresPublishTriggerType : int32_t { kNone = 0 };

enum class PresSubscriptionState : int32_t { kActive = 0, kPending = 1, kTerminated = 2, kUnknown = 3 };

struct PresenceCapabilityInfo {
    std::string contactUri{};
    CapabilityInfo capInfo{};
};

// Describes the service behind a new feature tag; the module only passes it on.
struct PresServiceInfo {
    int32_t value = 0;
    std::string firstText{};
    std::string secondText{};
    std::string thirdText{};
};

struct PresCmdStatus {
    PresCmdId cmdId{};
    UceStatusCode status{};
    int64_t userData = 0;
    int32_t requestId = 0;
};

struct PresSipResponse {
    PresCmdId cmdId{};
    int32_t requestId = 0;
    int32_t sipResponseCode = 0;
    std::string reasonPhrase{};
    std::string reasonHeader{};
};

struct PresTupleInfo {
    std::string featureTag{};
    std::string contactUri{};
    std::string timestamp{};
    std::string version{};
};

struct PresRlmiInfo {
    std::string uri{};
    int32_t version = 0;
    bool fullState = false;
    std::string name{};
    int32_t requestId = 0;
    PresSubscriptionState subscriptionState{};
    int32_t expires = 0;
    std::string terminatedReason{};
};

struct PresResInfo {
    std::string resourceUri{};
    std::string name{};
    PresSubscriptionState instanceState{};
    std::string instanceId{};
    std::string reason{};
    std::string presentityUri{};
    std::vector<PresTupleInfo> tuples{};
};

class IPresenceListener : public ndk::ICInterface {
public:
    static constexpr const char* descriptor = "vendor.veko.ims.uceaidlservice.IPresenceListener";

    virtual ndk::ScopedAStatus onCmdStatus(const PresCmdStatus& status) = 0;
    virtual ndk::ScopedAStatus onContactCapInfoReceived(const std::string& presentityUri,
                                                        const std::vector<PresTupleInfo>& tuples) = 0;
    virtual ndk::ScopedAStatus onListContactCapInfoReceived(const PresRlmiInfo& list,
                                                            const std::vector<PresResInfo>& resources) = 0;
    virtual ndk::ScopedAStatus onPresenceCreated(int64_t serviceHandle) = 0;
    virtual ndk::ScopedAStatus onPublishTrigger(PresPublishTriggerType trigger) = 0;
    virtual ndk::ScopedAStatus onSipResponseReceived(const PresSipResponse& response) = 0;
    virtual ndk::ScopedAStatus onUnpublishSent() = 0;
    virtual ndk::ScopedAStatus onServiceAvailable(UceStatusCode status) = 0;
    virtual ndk::ScopedAStatus onServiceUnavailable(UceStatusCode status) = 0;
};
using BnPresenceListener = ndk::BnCInterface<IPresenceListener>;

class IPresenceService : public ndk::ICInterface {
public:
    static constexpr const char* descriptor = "vendor.veko.ims.uceaidlservice.IPresenceService";

    virtual ndk::ScopedAStatus addListener(int64_t serviceHandle, const std::shared_ptr<IPresenceListener>& listener,
                                           int64_t clientHandle, UceStatus* status) = 0;
    virtual ndk::ScopedAStatus getContactCapability(int64_t serviceHandle, const std::string& contactUri,
                                                    int64_t userData, UceStatus* status) = 0;
    virtual ndk::ScopedAStatus getContactListCapability(int64_t serviceHandle,
                                                        const std::vector<std::string>& contactUris, int64_t userData,
                                                        UceStatus* status) = 0;
    virtual ndk::ScopedAStatus publishCapability(int64_t serviceHandle, const PresenceCapabilityInfo& info,
                                                 int64_t userData, UceStatus* status) = 0;
    virtual ndk::ScopedAStatus reEnableService(int64_t serviceHandle, int64_t userData, UceStatus* status) = 0;
    virtual ndk::ScopedAStatus removeListener(int64_t serviceHandle, int64_t clientHandle, UceStatus* status) = 0;
    virtual ndk::ScopedAStatus setNewFeatureTag(int64_t serviceHandle, const FeatureDesc& featureDesc,
                                                const PresServiceInfo& info, int64_t userData, UceStatus* status) = 0;
};
using BnPresenceService = ndk::BnCInterface<IPresenceService>;

}  // namespace uceaidlservice
