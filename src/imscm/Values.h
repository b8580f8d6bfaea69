// Small conversions that the connection manager and its connections share.
#pragma once

#include <cstdint>

#include "aidl/imscmaidlservice/Types.h"
#include "binder/Binder.h"
#include "imsframework/ClientText.h"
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

// Whether a client's number fits the one byte that carries it to the modem.
inline bool fitsOneByte(int32_t value, const char* what, const char* tag) {
    return client::inRange(value, 0, UINT8_MAX, what, tag);
}

// A handle as "%llu" reads it.
inline unsigned long long logHandle(uint64_t handle) {
    return handle;
}

}  // namespace imscm
