// The service from which clients get the capability services of a SIM, outside single-registration mode.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "aidl/uceaidlservice/Options.h"
#include "aidl/uceaidlservice/Presence.h"
#include "binder/Binder.h"

namespace uceaidlservice {

// The client's side: an object of this type goes to `addUceListener`, and `onStatusChange` carries
// a status together with the `iccId` it concerns.
class IUceListener : public ndk::ICInterface {
public:
    static constexpr const char* descriptor = "vendor.veko.ims.uceaidlservice.IUceListener";

    virtual ndk::ScopedAStatus onStatusChange(const UceStatus& status, const std::string& iccId) = 0;
};
using BnUceListener = ndk::BnCInterface<IUceListener>;

class IUceService : public ndk::ICInterface {
public:
    // `ndk::fromBinder` compares this text, and `binder::findService` looks up this text plus
    // "/default", so it has to agree with the name the service is published under.
    static constexpr const char* descriptor = "vendor.veko.ims.uceaidlservice.IUceService";

    // A call has two results: the returned ScopedAStatus tells whether it arrived, `status` what
    // the service made of it.
    virtual ndk::ScopedAStatus addUceListener(const std::shared_ptr<IUceListener>& listener, UceStatus* status) = 0;
    // Neither the new service nor its handle is among the results. `clientHandle` comes from the
    // caller, while the destroy and get methods take a `serviceHandle`.
    virtual ndk::ScopedAStatus createOptionsService(const std::shared_ptr<IOptionsListener>& listener,
                                                    int64_t clientHandle, const std::string& iccId,
                                                    UceStatus* status) = 0;
    virtual ndk::ScopedAStatus createPresenceService(const std::shared_ptr<IPresenceListener>& listener,
                                                     int64_t clientHandle, const std::string& iccId,
                                                     UceStatus* status) = 0;
    virtual ndk::ScopedAStatus destroyOptionsService(int64_t serviceHandle) = 0;
    virtual ndk::ScopedAStatus destroyPresenceService(int64_t serviceHandle) = 0;
    virtual ndk::ScopedAStatus getOptionsService(int64_t serviceHandle, std::shared_ptr<IOptionsService>* service) = 0;
    virtual ndk::ScopedAStatus getPresenceService(int64_t serviceHandle,
                                                  std::shared_ptr<IPresenceService>* service) = 0;
};
using BnUceService = ndk::BnCInterface<IUceService>;

}  // namespace uceaidlservice
