// Served by another module; the factory only hands it out, so its methods are left out here.
#pragma once

#include "binder/Binder.h"

namespace configaidlservice {

class IConfigServiceListener : public ndk::ICInterface {
public:
    static constexpr const char* descriptor = "vendor.veko.ims.configaidlservice.IConfigServiceListener";
};
using BnConfigServiceListener = ndk::BnCInterface<IConfigServiceListener>;

class IConfigService : public ndk::ICInterface {
public:
    static constexpr const char* descriptor = "vendor.veko.ims.configaidlservice.IConfigService";
};
using BnConfigService = ndk::BnCInterface<IConfigService>;

}  // namespace configaidlservice
