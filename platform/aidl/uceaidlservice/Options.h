// Capability discovery by OPTIONS, per SIM.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "aidl/uceaidlservice/Types.h"
#include "binder/Binder.h"

namespace uceaidlservice {

enum class OptionsCmdId : int32_t {
    kGetCapabilityInfo = 0,
    kSetCapabilityInfo = 1,
    kGetContactCapability = 2,
    kGetContactListCapability = 3,
    kResponseIncomingOptions = 4,
};

struct OptionsCapabilityInfo {
    std::string sdp{};
    CapabilityInfo capInfo{};
};

struct OptionsCmdStatus {
    OptionsCmdId cmdId{};
    UceStatusCode status{};
    int64_t userData = 0;
    OptionsCapabilityInfo capInfo{};
};

struct OptionsSipResponse {
    int32_t cmdId = 0;  // in the modem's numbering
    int32_t requestId = 0;
    int32_t sipResponseCode = 0;
    std::string reasonPhrase{};
    std::string reasonHeader{};
};

class IOptionsListener : public ndk::ICInterface {
public:
    static constexpr const char* descriptor = "vendor.veko.ims.uceaidlservice.IOptionsListener";

    virtual ndk::ScopedAStatus onCmdStatus(const OptionsCmdStatus& status) = 0;
    virtual ndk::ScopedAStatus onIncomingOptions(const std::string& requesterUri, const OptionsCapabilityInfo& capInfo,
                                                 int32_t tId) = 0;
    virtual ndk::ScopedAStatus onOptionsCreated(int64_t serviceHandle) = 0;
    virtual ndk::ScopedAStatus onServiceAvailable(UceStatusCode status) = 0;
    virtual ndk::ScopedAStatus onServiceUnavailable(UceStatusCode status) = 0;
    virtual ndk::ScopedAStatus onSipResponseReceived(const std::string& contactUri, const OptionsSipResponse& response,
                                                     const OptionsCapabilityInfo& capInfo) = 0;
};
using BnOptionsListener = ndk::BnCInterface<IOptionsListener>;

class IOptionsService : public ndk::ICInterface {
public:
    static constexpr const char* descriptor = "vendor.veko.ims.uceaidlservice.IOptionsService";

    virtual ndk::ScopedAStatus addListener(int64_t serviceHandle, const std::shared_ptr<IOptionsListener>& listener,
                                           int64_t clientHandle, UceStatus* status) = 0;
    virtual ndk::ScopedAStatus getCapabilityInfo(int64_t serviceHandle, int64_t userData, UceStatus* status) = 0;
    virtual ndk::ScopedAStatus getContactCapability(int64_t serviceHandle, const std::string& contactUri,
                                                    int64_t userData, UceStatus* status) = 0;
    virtual ndk::ScopedAStatus getContactListCapability(int64_t serviceHandle,
                                                        const std::vector<std::string>& contactUris, int64_t userData,
                                                        UceStatus* status) = 0;
    virtual ndk::ScopedAStatus removeListener(int64_t serviceHandle, int64_t clientHandle, UceStatus* status) = 0;
    virtual ndk::ScopedAStatus responseIncomingOptions(int64_t serviceHandle, int32_t tId, char16_t sipResponseCode,
                                                       const std::string& reasonPhrase, const std::string& reasonHeader,
                                                       const OptionsCapabilityInfo& capInfo, int8_t isContactBL,
                                                       UceStatus* status) = 0;
    virtual ndk::ScopedAStatus setCapabilityInfo(int64_t serviceHandle, const CapabilityInfo& capInfo, int64_t userData,
                                                 UceStatus* status) = 0;
};
using BnOptionsService = ndk::BnCInterface<IOptionsService>;

}  // namespace uceaidlservice
