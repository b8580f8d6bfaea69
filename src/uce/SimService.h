// What the options service and the presence service of a SIM share: any number of listeners, which come and go on
// the RCS main thread, and a HAL level that gates the newer operations.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

#include "aidl/uceaidlservice/Types.h"
#include "binder/Binder.h"
#include "imsframework/DaemonBase.h"
#include "imsframework/ImsLog.h"
#include "uce/ListenerMap.h"
#include "uce/ModemClient.h"

namespace uce {

enum class HalLevel : uint32_t { k2_0 = 0, k2_1 = 1, k2_2 = 2, k2_3 = 3 };

// Whether a listener comes with the service's creation, and so is yet to learn of it.
enum class ListenerOrigin : int { kAdded = 0, kFromCreate = 1 };

// The whole answer of an AIDL method.
inline ndk::ScopedAStatus reply(uceaidlservice::UceStatus* status, uceaidlservice::UceStatusCode code) {
    *status = {code};
    return ndk::ScopedAStatus::ok();
}

// The status of a call that sends one request.
inline uceaidlservice::UceStatusCode sentOrFailed(bool sent) {
    return sent ? uceaidlservice::UceStatusCode::kSuccess : uceaidlservice::UceStatusCode::kFailure;
}

// A listener on its way to or from a service.
template <typename Listener>
class ListenerEvent : public ImsEvent {
public:
    enum class Type : uint8_t { kAdd = 0, kRemove = 1 };

    ListenerEvent(const char* eventName, int64_t service, int64_t client, Type change, std::shared_ptr<Listener> added)
        : ImsEvent(eventName), serviceHandle(service), clientHandle(client), type(change), listener(std::move(added)) {}

    int64_t serviceHandle;
    int64_t clientHandle;
    Type type;
    std::shared_ptr<Listener> listener;  // empty for a removal
};

template <typename Listener>
class SimService : public ModemClient, public ImsEventBase {
public:
    // Ends the flow of modem messages and forgets the listeners, who hear nothing more; every call of the client
    // fails from then on and sends nothing. Call it with no lock held.
    void DeInit() {
        end();
        mlistnerlist.close();
    }

    uint32_t decodingVersion() const override { return mPresenceVersion; }

    // The listeners that a client may give one service: a share of the calls that each message makes, far above
    // what an app needs.
    static constexpr size_t kListenersPerService = 8;

    // Written by the root service, and by this one when it sees the modem's version.
    std::atomic<HalLevel> mHalLevel = HalLevel::k2_0;

protected:
    SimService(const char* tag, eInstanceID2 instance, RcsProxy& proxy, DaemonBase* loop,
               std::shared_ptr<AnswerBook> answers)
        : ModemClient(tag, instance, proxy, std::move(answers)), ImsEventBase(loop) {}

    // For the destructor, once nothing can be handing anything out to the service any more: it unregisters and
    // forgets the listeners, without waiting.
    void leaveProxy() {
        mProxy.RemoveListener(this);
        mlistnerlist.close();
    }

    bool hasCurrentHal() const { return mHalLevel >= HalLevel::k2_3; }

    // Holds a place for `listener`, which `addListener` posts: false, with a log line, when the service has its
    // kListenersPerService. A null listener takes no place, and is not entered.
    bool holdListenerPlace(const std::shared_ptr<Listener>& listener) {
        if (listener == nullptr || mlistnerlist.hold()) {
            return true;
        }
        IMS_LOG(kError, "%s::addListener refused: the service holds its %d listeners", mTag,
                static_cast<int>(kListenersPerService));
        return false;
    }

    // Enters a listener of `origin`: one that the client added has the place that `holdListenerPlace` gave it.
    void enterListener(int64_t clientHandle, const std::shared_ptr<Listener>& listener, ListenerOrigin origin) {
        mlistnerlist.add(clientHandle, listener, origin == ListenerOrigin::kAdded);
    }

    void adoptVersion(uint32_t version) {
        mPresenceVersion = version;
        if (version >= kCurrentModemVersion) {
            IMS_LOG(kFlow, "RcsProxy::ProcessRespRequestStatus presence version supports 2.3 HAL");
            mHalLevel = HalLevel::k2_3;
        }
    }

    // Carries out a removal, or leaves it to `add` to take the listener on.
    template <typename Add>
    void handleListenerEvent(const ListenerEvent<Listener>* event, Add add) {
        using Type = typename ListenerEvent<Listener>::Type;
        if (event == nullptr) {
            return;
        }
        if (event->type == Type::kAdd && event->listener != nullptr) {
            add(*event);
        } else if (event->type == Type::kRemove) {
            IMS_LOG(kMilestone, "%s %d size of mlistnerlist", mTag, static_cast<int>(mlistnerlist.size()));
            mlistnerlist.remove(event->clientHandle);
        }
    }

    void handleAvailability(const RcsIpcIndication& indication) {
        UCE_IND_SERVICEAVAILABLE record;
        if (!indication.decodeIndicationData(record)) {
            return;
        }
        if (record.status == UCE_IND_SERVICEAVAILABLE::Status::kAvailable) {
            notifyListenersServiceAvailable(uceaidlservice::UceStatusCode::kSuccess);
        } else if (record.status == UCE_IND_SERVICEAVAILABLE::Status::kUnavailable) {
            notifyListenersServiceUnAvailable(uceaidlservice::UceStatusCode::kSuccess);
        }
    }

    void notifyListenersServiceAvailable(uceaidlservice::UceStatusCode status) {
        mlistnerlist.forEach([&](Listener& listener) { return listener.onServiceAvailable(status); });
    }

    void notifyListenersServiceUnAvailable(uceaidlservice::UceStatusCode status) {
        mlistnerlist.forEach([&](Listener& listener) { return listener.onServiceUnavailable(status); });
    }

    ListenerMap<Listener> mlistnerlist{kListenersPerService};
    std::atomic<uint32_t> mPresenceVersion = 1;
};

}  // namespace uce
