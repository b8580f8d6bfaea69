// What the options service and the presence service of a slot share, and what their managers do.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "aidl/rcsuceaidlservice/Types.h"
#include "binder/Binder.h"
#include "imsfactory/src/ImsCreatableImpl.h"
#include "imsfactory/src/SlotClientWatch.h"
#include "imsframework/DaemonBase.h"
#include "imsframework/ImsLog.h"
#include "uce/AnswerBook.h"
#include "uce/ModemClient.h"

namespace uce {

// The whole answer of an AIDL method.
inline ndk::ScopedAStatus reply(rcsuceaidlservice::UceStatusCode* status, rcsuceaidlservice::UceStatusCode code) {
    *status = code;
    return ndk::ScopedAStatus::ok();
}

// The status of a call that sends one request.
inline rcsuceaidlservice::UceStatusCode acceptedOrFailed(bool sent) {
    return sent ? rcsuceaidlservice::UceStatusCode::kAccepted : rcsuceaidlservice::UceStatusCode::kFailure;
}

class SlotManager;
class LiveServices;

// The slot's number is that of its modem instance. Any thread may call.
//
// Its client holds it as soon as it is made, yet it hears the modem only once its manager has started it on the RCS
// main thread; so what the client asks for before then goes to the modem at the start, once the client has been told
// the service's status.
class SlotService : public ModemClient {
public:
    static rcsuceaidlservice::UceStatusCode convertToUceStatusCode(unsigned short status);

    uint32_t decodingVersion() const override { return mUceVersion; }

protected:
    // `manager` made it. The service may outlive it as the process ends.
    SlotService(const char* tag, unsigned int slot, RcsProxy& proxy, SlotManager& manager);
    // A service that is still live when its client lets go of it leaves the live ones.
    ~SlotService() override;

    // Whether the service has something to do with a message. A version response is dealt with here.
    bool screen(RcsIpcResponse* response);
    bool screen(RcsIpcIndication* indication);

    // Calls `call` on `listener` while the service hears; whether the call reached the client.
    template <typename Listener, typename Call>
    bool tell(const std::shared_ptr<Listener>& listener, Call call) const {
        return listener != nullptr && tellClient([&] { return call(*listener).isOk(); });
    }

    // What a new client is told first.
    rcsuceaidlservice::ServiceStatus initialStatus(RCS_SERVICE_ENABLER_TYPE enabler) const;

    // `record` is a SIP response from the modem; an older modem leaves nothing of use in its reason header.
    template <typename Record>
    rcsuceaidlservice::SipResponse sipResponseOf(const Record& record) const {
        return {record.sipCode, record.reasonPhrase, mUceVersion >= kCurrentModemVersion ? record.reasonHeader : ""};
    }

private:
    const std::weak_ptr<LiveServices> mLive;  // its manager's, which it may outlive
    std::atomic<uint32_t> mUceVersion;
};

// The live services of a manager's slots. The options services of a slot are its options clients: the modem hears of
// the first that enters and of the last that leaves. Any thread may call.
class LiveServices {
public:
    LiveServices(RcsProxy& proxy, bool optionsClients) : mProxy(proxy), mOptionsClients(optionsClients) {}

    void enter(uint32_t slot, const std::shared_ptr<ModemClient>& service);
    // False when the service `serial` was not live.
    bool leave(uint32_t slot, uint64_t serial);
    // Those that are live, in the order they started.
    AnswerBook::Services of(uint32_t slot) const;

private:
    struct Live {
        uint32_t slot;
        uint64_t serial;
        std::weak_ptr<ModemClient> service;
    };

    // The modem hears of a change under the lock, so that what it heard last is what holds.
    void tellLocked(uint32_t slot, int status);

    RcsProxy& mProxy;
    const bool mOptionsClients;
    mutable std::mutex mLock;  // guards mLive
    std::vector<Live> mLive;
};

enum class SlotChange : uint8_t { kCreate = 0, kRemove = 1 };

// The factory owns it. Services are made on binder threads, and started and dropped on the RCS main thread.
//
// Besides the one service that it keeps for each slot, the manager knows every live service of a slot: each is live
// from its start until it closes, its client dies or its client lets go of it. It hands them what the network sends
// the slot for services of their kind (uce/AnswerBook.h), so it listens to the modem for as long as it lives. It holds
// none of them: a service lives as long as its client holds it, and while the module is handing it something.
class SlotManager : public ImsCreatableImpl, public ImsEventBase {
public:
    // The services that a client may hold of this manager, over both slots: its share of what each modem message is
    // offered to, far above the one a slot that an app needs. A service counts until it ends.
    static constexpr size_t kServicesPerClient = 16;

    std::shared_ptr<AnswerBook> answers() const { return mAnswers; }
    const std::shared_ptr<LiveServices>& live() const { return mLive; }

protected:
    // `handedOut`: what the network sends that this manager's services read (a NOTIFY, an incoming OPTIONS).
    SlotManager(const std::string& apiName, DaemonBase* loop, RcsProxy& proxy,
                AIBinder_DeathRecipient_onBinderDied onClientDied, IndicationType handedOut);
    ~SlotManager() override;

    // Posts `created` to this manager, and watches the client that `service` is made for, who is calling. False, with
    // a log line under `tag` and nothing done, when that client holds kServicesPerClient.
    template <typename Service>
    bool admit(const char* tag, const CreatableParams& params, const std::shared_ptr<ImsEvent>& created,
               const std::shared_ptr<Service>& service) {
        return admit(tag, params, created, std::weak_ptr<void>(service), service);
    }

    // Ends the service that a removal names: the one that closes itself or whose client died, else the one kept for
    // the slot. It is live no longer, hears nothing more from the modem, not even of a message that was being handed
    // out, and is no longer kept. False when there was no such service or it had gone already.
    template <typename Service>
    bool retire(std::map<uint32_t, std::weak_ptr<Service>>& kept, uint32_t slot, std::shared_ptr<Service> closing) {
        const auto found = kept.find(slot);
        const std::shared_ptr<Service> keptService = found != kept.end() ? found->second.lock() : nullptr;
        if (closing == nullptr) {
            closing = keptService;
        }
        if (closing == nullptr || !mLive->leave(slot, closing->serial())) {
            return false;
        }
        closing->end();
        if (keptService == closing) {
            kept.erase(found);
        }
        return true;
    }

    RcsProxy& mProxy;
    SlotClientWatch mClients;

private:
    // The manager's ear for what the network sends.
    class Router final : public RcsRespIndListener {
    public:
        explicit Router(SlotManager& manager) : RcsRespIndListener(Kind::kCapabilities), mManager(manager) {}
        void NotifyIpcResponse(RcsIpcResponse* /*response*/) override {}
        void NotifyIpcIndication(RcsIpcIndication* indication) override;

    private:
        SlotManager& mManager;
    };

    // `watched` is `service`, as what the watch of its client hands back.
    bool admit(const char* tag, const CreatableParams& params, const std::shared_ptr<ImsEvent>& created,
               std::weak_ptr<void> watched, const std::shared_ptr<ModemClient>& service);
    // Counts `service` in the share of `client`; false when the client holds its share.
    bool takeShare(uid_t client, const std::shared_ptr<ModemClient>& service);

    const std::shared_ptr<AnswerBook> mAnswers;
    const IndicationType mHandedOut;
    const std::shared_ptr<LiveServices> mLive;
    std::mutex mSharesLock;                                             // guards mShares
    std::vector<std::pair<uid_t, std::weak_ptr<ModemClient>>> mShares;  // the services made, with their clients
    Router mRouter{*this};
};

}  // namespace uce
