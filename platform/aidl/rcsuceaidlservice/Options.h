// Capability discovery by OPTIONS, per slot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "aidl/rcsuceaidlservice/Types.h"
#include "binder/Binder.h"

namespace rcsuceaidlservice {

class IOptionsListener : public ndk::ICInterface {
public:
    static constexpr const char* descriptor = "vendor.veko.ims.rcsuceaidlservice.IOptionsListener";

    virtual ndk::ScopedAStatus onIncomingOptions(const std::string& requesterUri,
                                                 const std::vector<std::string>& capabilities, int32_t tId) = 0;
    virtual ndk::ScopedAStatus onCmdStatus(int64_t userData, UceStatusCode status) = 0;
    virtual ndk::ScopedAStatus onServiceStatus(ServiceStatus status) = 0;
    virtual ndk::ScopedAStatus onSipResponseReceived(int64_t userData, const SipResponse& response,
                                                     const std::vector<std::string>& capabilities) = 0;
};
using BnOptionsListener = ndk::BnCInterface<IOptionsListener>;

class IOptionsService : public ndk::ICInterface {
public:
    static constexpr const char* descriptor = "vendor.veko.ims.rcsuceaidlservice.IOptionsService";

    virtual ndk::ScopedAStatus closeService(UceStatusCode* status) = 0;
    virtual ndk::ScopedAStatus getContactCapability(const std::string& contactUri,
                                                    const std::vector<std::string>& myCapabilities, int64_t userData,
                                                    UceStatusCode* status) = 0;
    virtual ndk::ScopedAStatus respondToIncomingOptions(int32_t tId, const SipResponse& response,
                                                        const std::vector<std::string>& myCapabilities,
                                                        int8_t isContactBL, UceStatusCode* status) = 0;
};
using BnOptionsService = ndk::BnCInterface<IOptionsService>;

}  // namespace rcsuceaidlservice
