// Capability discovery by OPTIONS, per slot.
#pragma once

#include "binder/Binder.h"

namespace rcsuceaidlservice {

class IOptionsListener : public ndk::ICInterface {
public:
    static constexpr const char* descriptor = "vendor.veko.ims.rcsuceaidlservice.IOptionsListener";
};
using BnOptionsListener = ndk::BnCInterface<IOptionsListener>;

class IOptionsService : public ndk::ICInterface {
public:
    static constexpr const char* descriptor = "vendor.veko.ims.rcsuceaidlservice.IOptionsService";
};
using BnOptionsService = ndk::BnCInterface<IOptionsService>;

}  // namespace rcsuceaidlservice
