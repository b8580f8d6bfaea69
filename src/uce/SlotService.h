// What the options service and the presence service of a slot share, and what their managers do.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "aidl/rcsuceaidlservice/Types.h"
#include "binder/Binder.h"
#include "imsfactory/src/ImsCreatableImpl.h"
#include "imsfactory/src/SlotClientWatch.h"
#include "imsframework/DaemonBase.h"
#include "imsframework/ImsLog.h"
#include "uce/ModemClient.h"

namespace uce {

// The whole answer of an AIDL method.
inline ndk::ScopedAStatus reply(rcsuceaidlservice::UceStatusCode* status, rcsuceaidlservice::UceStatusCode code) {
    *status = code;
    return ndk::ScopedAStatus::ok();
}

// The slot's number is that of its modem instance. Any thread may call.
class SlotService : public ModemClient {
public:
    static rcsuceaidlservice::UceStatusCode convertToUceStatusCode(unsigned short status);

protected:
    SlotService(const char* tag, unsigned int slot, RcsProxy& proxy);

    // Whether the service has something to do with a message. A version response is dealt with here.
    bool screen(RcsIpcResponse* response);
    bool screen(RcsIpcIndication* indication) const;

    // What a new client is told first.
    rcsuceaidlservice::ServiceStatus initialStatus(RCS_SERVICE_ENABLER_TYPE enabler) const;

    // `record` is a SIP response from the modem; an older modem leaves nothing of use in its reason header.
    template <typename Record>
    rcsuceaidlservice::SipResponse sipResponseOf(const Record& record) const {
        return {record.sipCode, record.reasonPhrase, mUceVersion >= kCurrentModemVersion ? record.reasonHeader : ""};
    }

private:
    std::atomic<uint32_t> mUceVersion;
};

enum class SlotChange : uint8_t { kCreate = 0, kRemove = 1 };

// The factory owns it. Services are made on binder threads, and started and dropped on the RCS main thread.
class SlotManager : public ImsCreatableImpl, public ImsEventBase {
protected:
    SlotManager(const std::string& apiName, DaemonBase* loop, RcsProxy& proxy,
                AIBinder_DeathRecipient_onBinderDied onClientDied)
        : ImsCreatableImpl(apiName), ImsEventBase(loop), mProxy(proxy), mClients(onClientDied) {}

    // Posts `created` to this manager, and watches the client that `service` is made for.
    void admit(const CreatableParams& params, const std::shared_ptr<ImsEvent>& created, std::weak_ptr<void> service);

    // Whether a removal takes the slot's service out of `services`: always for a removal of the slot as such, and
    // for a service that closes itself, or whose client dies, only while it is the one kept for the slot.
    template <typename Service>
    static bool removes(const std::map<uint32_t, std::shared_ptr<Service>>& services, uint32_t slot,
                        const std::shared_ptr<Service>& closing, const char* tag) {
        const auto kept = services.find(slot);
        if (closing == nullptr || (kept != services.end() && kept->second == closing)) {
            return true;
        }
        IMS_LOG(kFlow, "%s::handleEvent::removeService a replaced service leaves, the slot keeps its own", tag);
        return false;
    }

    RcsProxy& mProxy;
    SlotClientWatch mClients;
};

}  // namespace uce
