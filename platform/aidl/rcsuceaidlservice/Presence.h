// Capability discovery by presence, per slot.
#pragma once

#include "binder/Binder.h"

namespace rcsuceaidlservice {

class IPresenceListener : public ndk::ICInterface {
public:
    static constexpr const char* descriptor = "vendor.veko.ims.rcsuceaidlservice.IPresenceListener";
};
using BnPresenceListener = ndk::BnCInterface<IPresenceListener>;

class IPresenceService : public ndk::ICInterface {
public:
    static constexpr const char* descriptor = "vendor.veko.ims.rcsuceaidlservice.IPresenceService";
};
using BnPresenceService = ndk::BnCInterface<IPresenceService>;

}  // namespace rcsuceaidlservice
