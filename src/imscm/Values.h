// Small conversions that the connection manager and its connections share.
#pragma once

#include <cstdint>

#include "aidl/imscmaidlservice/Types.h"
#include "binder/Binder.h"
#include "imsframework/ModemValues.h"

namespace imscm {

// Each ends an AIDL method, whose outcome is in `status` and never in the binder status.
inline ndk::ScopedAStatus succeed(imscmaidlservice::StatusCode* status) {
    *status = imscmaidlservice::StatusCode::kSuccess;
    return ndk::ScopedAStatus::ok();
}

inline ndk::ScopedAStatus fail(imscmaidlservice::StatusCode* status) {
    *status = imscmaidlservice::StatusCode::kFailure;
    return ndk::ScopedAStatus::ok();
}

// A handle as "%llu" reads it.
inline unsigned long long logHandle(uint64_t handle) {
    return handle;
}

}  // namespace imscm
