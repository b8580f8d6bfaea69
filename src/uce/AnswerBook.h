// One answer to each thing that the network sends an instance: a NOTIFY, an incoming OPTIONS.
//
// The modem hands such a message, as one indication, to every capability service of its instance, yet the network
// wants one answer. So the services leave these indications to what owns them (the root service for a SIM's
// services, a slot manager for a slot's), which knows the live services of each instance: for each indication it
// hands the message to the services that are to read it and answers it once. A NOTIFY is for the service that holds
// its subscription open (uce/ModemClient.h); an incoming OPTIONS waits for the answer of a service that it was handed
// to. Nothing here tells one NOTIFY from another by a buffer, so reused buffers change nothing.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "imsframework/SipTimers.h"
#include "uce/ModemClient.h"

namespace uce {

// Owned by the root service or a slot manager. Any thread may call.
class AnswerBook {
public:
    // How long an incoming OPTIONS waits for a client's answer. A later answer is refused.
    static constexpr int64_t kOptionsAnswerWaitMillis = kSipTransactionTimeoutMillis;

    using Services = std::vector<std::shared_ptr<ModemClient>>;
    // The live services of the indication's instance, as they are when it is asked.
    using LiveServices = std::function<Services()>;

    explicit AnswerBook(RcsProxy& proxy) : mProxy(proxy) {}

    // Hands `indication` to the services that `live` gives once the route has begun, and answers it once, on the
    // delivery thread with no lock held. Other indications are left, and `live` is not called. False when
    // `indication` is none of these.
    //
    // A NOTIFY under one of the module's request ids goes to the service that holds that subscription open, and one
    // under an id that the module did not set to all of them; it is answered with the code of the first that reads
    // it, or 481 when none does. A NOTIFY that ends its subscription closes it. An incoming OPTIONS goes to all of
    // them, and waits for the answer of one whose listener heard it; when no listener heard it, a service answers it
    // for the device, or this book does.
    bool route(RcsIpcIndication& indication, const LiveServices& live);
    // The same for `services`, which no one else ends while they are routed to.
    bool route(RcsIpcIndication& indication, const Services& services) {
        return route(indication, [&] { return services; });
    }

    // Returns once every route that had begun when it was called has ended, so that a service that was live no
    // longer before the call hears nothing of them afterwards. On a thread that is routing or inside a call to a
    // client (CallGate), it returns at once, so that a client may close its service while it is told of a message.
    // Call it with no lock held that a client's callback may need.
    void waitForRoutes();

    // Whether the answer of `service` to the incoming OPTIONS `transactionId` of `instance` may go out: the OPTIONS
    // was handed to that service, has no answer yet and came within kOptionsAnswerWaitMillis. It has one from now on.
    bool claimOptionsAnswer(const ModemClient& service, eInstanceID2 instance, uint32_t transactionId);
    // `service` has ended: an incoming OPTIONS that waits for it alone is answered for the device.
    void forget(const ModemClient& service);

private:
    // One route that has begun and not yet ended.
    struct Route {
        uint64_t number;  // routes are numbered from 1 in the order they begin
        std::thread::id thread;
    };
    class InFlight;
    using Transaction = std::pair<eInstanceID2, uint32_t>;

    void routeNotify(RcsIpcIndication& indication, const Services& services);
    void routeIncomingOptions(RcsIpcIndication& indication, const Services& services);
    // An incoming OPTIONS waits for an answer from now on; a transaction id that comes again opens anew.
    void open(const Transaction& transaction);
    // The OPTIONS waits for the answer of `service` too, before `service` tells its listeners, who may answer at once.
    void handTo(const Transaction& transaction, uint64_t service);
    // No listener of `service` heard the OPTIONS.
    void withdraw(const Transaction& transaction, uint64_t service);
    // The route of the OPTIONS has ended; whether it waits for no service any more, and so needs an answer now.
    bool routed(const Transaction& transaction);
    // The answer to an incoming OPTIONS that no client answers: it claims no capabilities.
    void answerForDevice(const Transaction& transaction);

    RcsProxy& mProxy;
    std::mutex mLock;  // guards the rest
    // An incoming OPTIONS that waits for a client's answer.
    struct Waiting {
        std::vector<uint64_t> services;  // those that it was handed to, by serial
        int64_t until = 0;               // when the wait ends, on `android::uptimeMillis`
        bool routing = true;             // while it is, its route answers it if no one is left to
    };
    // Forgets the incoming OPTIONS whose wait is over. With mLock held.
    void expireLocked();

    std::map<Transaction, Waiting> mOptionsWaiting;
    std::deque<std::pair<int64_t, Transaction>> mOptionsByAge;  // when each wait ends, the first to end first
    uint64_t mRoutesBegun = 0;
    std::vector<Route> mRoutes;  // those in flight
    std::condition_variable mRouteEnded;
};

}  // namespace uce
