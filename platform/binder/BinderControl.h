// For hosts and tests: the things that happen to a binder process from outside.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "binder/Binder.h"
#include "binder/ServiceManager.h"

namespace binder {

// While it lives, the calls made on this thread come from a client process with the user id `uid`
// (`AIBinder_getCallingUid`). A call that the module makes into a client, and the calls made inside it, have the
// calling thread's id; they are not switched.
class CallingUid {
public:
    explicit CallingUid(uid_t uid);
    ~CallingUid();

    CallingUid(const CallingUid&) = delete;
    CallingUid& operator=(const CallingUid&) = delete;

private:
    const std::optional<uid_t> mOuter;
};

// Lets the process behind `client` die: its links get their notices, on another thread, and calls to it fail.
void kill(ndk::ICInterface& client);

// Returns once every notice that is due has been delivered. Not from inside one.
void waitForDeathNotices();

// What a client's callback consists of: runs `call`, unless the client was killed.
template <typename Call>
ndk::ScopedAStatus transact(ndk::ICInterface& client, Call call) {
    if (client.asBinder()->dead) {
        return ndk::ScopedAStatus::fromStatus(STATUS_DEAD_OBJECT);
    }
    call();
    return ndk::ScopedAStatus::ok();
}

// The default instance of `Interface`, or null when none is published.
template <typename Interface>
std::shared_ptr<Interface> findService() {
    const std::string name = std::string(Interface::descriptor) + "/default";
    return ndk::fromBinder<Interface>(AServiceManager_checkService(name.c_str()));
}

// Makes the next registration under `name` fail.
void failNextRegistration(const std::string& name);

// Withdraws every published service.
void forgetServices();

struct ThreadPool {
    bool started = false;
    std::optional<uint32_t> maxThreads;
};
ThreadPool threadPool();

}  // namespace binder
