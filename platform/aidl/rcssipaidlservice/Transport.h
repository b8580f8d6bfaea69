// SIP over the single IMS registration of a slot.
#pragma once

#include "binder/Binder.h"

namespace rcssipaidlservice {

class ISipTransportListener : public ndk::ICInterface {
public:
    static constexpr const char* descriptor = "vendor.veko.ims.rcssipaidlservice.ISipTransportListener";
};
using BnSipTransportListener = ndk::BnCInterface<ISipTransportListener>;

class ISipTransportService : public ndk::ICInterface {
public:
    static constexpr const char* descriptor = "vendor.veko.ims.rcssipaidlservice.ISipTransportService";
};
using BnSipTransportService = ndk::BnCInterface<ISipTransportService>;

}  // namespace rcssipaidlservice
