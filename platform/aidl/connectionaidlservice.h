// The media sessions of a slot's calls.
#pragma once

#include "binder/Binder.h"

namespace connectionaidlservice {

class IConnectionService : public ndk::ICInterface {
public:
    static constexpr const char* descriptor = "vendor.veko.ims.connectionaidlservice.IConnectionService";
};
using BnConnectionService = ndk::BnCInterface<IConnectionService>;

}  // namespace connectionaidlservice
