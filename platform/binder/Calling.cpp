// Who is calling: here every client runs in this process, so the id is whatever the calling thread was told.
#include <unistd.h>

#include <optional>

#include "binder/Binder.h"
#include "binder/BinderControl.h"

namespace {

thread_local std::optional<uid_t> callingUid;

}  // namespace

uid_t AIBinder_getCallingUid() {
    return callingUid.value_or(getuid());
}

namespace binder {

CallingUid::CallingUid(uid_t uid) : mOuter(callingUid) {
    callingUid = uid;
}

CallingUid::~CallingUid() {
    callingUid = mOuter;
}

}  // namespace binder
