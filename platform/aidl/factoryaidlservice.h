// The factory from which clients get the services of a SIM slot in single-registration mode.
#pragma once

#include <cstdint>
#include <memory>

#include "aidl/callcapabilityaidlservice.h"
#include "aidl/configaidlservice.h"
#include "aidl/connectionaidlservice.h"
#include "aidl/rcssipaidlservice/Transport.h"
#include "aidl/rcsuceaidlservice/Options.h"
#include "aidl/rcsuceaidlservice/Presence.h"
#include "binder/Binder.h"

namespace factoryaidlservice {

enum class ResultStatus : int32_t { kSuccess = 0, kInvalidInput = 1, kNotSupported = 2 };

class IImsFactory : public ndk::ICInterface {
public:
    static constexpr const char* descriptor = "vendor.veko.ims.factoryaidlservice.IImsFactory";

    virtual ndk::ScopedAStatus createCallCapabilityService(
        int32_t slotId, ResultStatus* status,
        std::shared_ptr<callcapabilityaidlservice::ICallCapabilityService>* service) = 0;
    virtual ndk::ScopedAStatus createConfigService(
        int32_t slotId, const std::shared_ptr<configaidlservice::IConfigServiceListener>& listener,
        ResultStatus* status, std::shared_ptr<configaidlservice::IConfigService>* service) = 0;
    virtual ndk::ScopedAStatus createConnectionService(
        int32_t slotId, ResultStatus* status, std::shared_ptr<connectionaidlservice::IConnectionService>* service) = 0;
    virtual ndk::ScopedAStatus createOptionsService(
        int32_t slotId, const std::shared_ptr<rcsuceaidlservice::IOptionsListener>& listener, ResultStatus* status,
        std::shared_ptr<rcsuceaidlservice::IOptionsService>* service) = 0;
    virtual ndk::ScopedAStatus createPresenceService(
        int32_t slotId, const std::shared_ptr<rcsuceaidlservice::IPresenceListener>& listener, ResultStatus* status,
        std::shared_ptr<rcsuceaidlservice::IPresenceService>* service) = 0;
    virtual ndk::ScopedAStatus createRcsSipTransportService(
        int32_t slotId, const std::shared_ptr<rcssipaidlservice::ISipTransportListener>& listener, ResultStatus* status,
        std::shared_ptr<rcssipaidlservice::ISipTransportService>* service) = 0;
};
using BnImsFactory = ndk::BnCInterface<IImsFactory>;

}  // namespace factoryaidlservice
