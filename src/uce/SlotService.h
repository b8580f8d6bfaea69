// What the options service and the presence service of a slot share, and what their managers do.
#pragma once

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
    SlotService(const char* tag, unsigned int slot, RcsProxy& proxy, std::shared_ptr<AnswerBook> answers);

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
    std::atomic<uint32_t> mUceVersion;
};

enum class SlotChange : uint8_t { kCreate = 0, kRemove = 1 };

// The factory owns it. Services are made on binder threads, and started and dropped on the RCS main thread.
//
// Besides the one service that it keeps for each slot, the manager knows every live service of a slot: each is live
// from its start until it closes or its client dies. It hands them what the network sends the slot for services of
// their kind (uce/AnswerBook.h), so it listens to the modem for as long as it lives.
class SlotManager : public ImsCreatableImpl, public ImsEventBase {
public:
    std::shared_ptr<AnswerBook> answers() const { return mAnswers; }

protected:
    // `handedOut`: what the network sends that this manager's services read (a NOTIFY, an incoming OPTIONS).
    SlotManager(const std::string& apiName, DaemonBase* loop, RcsProxy& proxy,
                AIBinder_DeathRecipient_onBinderDied onClientDied, IndicationType handedOut);
    ~SlotManager() override;

    // Posts `created` to this manager, and watches the client that `service` is made for.
    void admit(const CreatableParams& params, const std::shared_ptr<ImsEvent>& created, std::weak_ptr<void> service);

    // On the RCS main thread. `service` is live from now on; the number of the slot's live services after.
    size_t enter(uint32_t slot, std::shared_ptr<ModemClient> service);
    // `service` is live no longer; the number of the slot's live services left, or nothing when it was not live.
    std::optional<size_t> leave(uint32_t slot, const ModemClient& service);

    // Ends the service that a removal names: the one that closes itself or whose client died, else the one kept for
    // the slot. It is live no longer, hears nothing more from the modem, not even of a message that was being handed
    // out, and is no longer kept. The number of the slot's live services left, or nothing when there was no such
    // service or it had gone already.
    template <typename Service>
    std::optional<size_t> retire(std::map<uint32_t, std::shared_ptr<Service>>& kept, uint32_t slot,
                                 std::shared_ptr<Service> closing) {
        const auto found = kept.find(slot);
        if (closing == nullptr && found != kept.end()) {
            closing = found->second;
        }
        const std::optional<size_t> live = closing != nullptr ? leave(slot, *closing) : std::nullopt;
        if (live) {
            closing->end();
            if (found != kept.end() && found->second == closing) {
                kept.erase(found);
            }
        }
        return live;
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

    AnswerBook::Services liveServices(uint32_t slot) const;

    const std::shared_ptr<AnswerBook> mAnswers;
    const IndicationType mHandedOut;
    mutable std::mutex mLiveLock;                                          // guards mLive
    std::vector<std::pair<uint32_t, std::shared_ptr<ModemClient>>> mLive;  // by slot, in the order they started
    Router mRouter{*this};
};

}  // namespace uce
