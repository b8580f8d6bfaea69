// Served by another module; the factory only hands it out, so its methods are left out here.
#pragma once

#include "binder/Binder.h"

namespace callcapabilityaidlservice {

class ICallCapabilityService : public ndk::ICInterface {
public:
    static constexpr const char* descriptor = "vendor.veko.ims.callcapabilityaidlservice.ICallCapabilityService";
};
using BnCallCapabilityService = ndk::BnCInterface<ICallCapabilityService>;

}  // namespace callcapabilityaidlservice
