// One answer to each thing that the network sends an instance: a NOTIFY, an incoming OPTIONS.
//
// The modem hands such a message, as one indication, to every capability service of its instance, yet the network
// wants one answer. So the services leave these indications to what owns them (the root service for a SIM's
// services, a slot manager for a slot's), which knows the live services of each instance: for each indication it
// hands the message to the services that are to read it and answers it once. Nothing here tells one NOTIFY from
// another by a buffer or a transaction id, so reused buffers and repeated transaction ids change nothing.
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

#include "uce/ModemClient.h"

namespace uce {

// Owned by the root service or a slot manager. Any thread may call.
class AnswerBook {
public:
    using Services = std::vector<std::shared_ptr<ModemClient>>;
    // The live services of the indication's instance, as they are when it is asked.
    using LiveServices = std::function<Services()>;

    explicit AnswerBook(RcsProxy& proxy) : mProxy(proxy) {}

    // Hands `indication` to the services that `live` gives once the route has begun, and answers it once, on the
    // delivery thread with no lock held. A NOTIFY goes to the service that sent its subscription or, when no live
    // service did, to all of them, and is answered with the code of the first that reads it. An incoming OPTIONS goes
    // to all of them; when no listener hears of it, the first service answers it for the device. Other indications
    // are left, and `live` is not called. False when `indication` is none of these.
    bool route(RcsIpcIndication& indication, const LiveServices& live);
    // The same for `services`, which no one else ends while they are routed to.
    bool route(RcsIpcIndication& indication, const Services& services) {
        return route(indication, [&] { return services; });
    }

    // Returns once every route that had begun when it was called has ended, so that a service that was live no
    // longer before the call hears nothing of them afterwards. On a thread that is routing, it returns at once, so
    // that a client may close its service while it is told of a message. Call it with no lock held that a client's
    // callback may need.
    void waitForRoutes();

    // Whether a client's answer to the incoming OPTIONS `transactionId` of `instance` may go out: only the first of
    // an OPTIONS that was routed here, and any for one that was not.
    bool claimOptionsAnswer(eInstanceID2 instance, uint32_t transactionId);

private:
    // One route that has begun and not yet ended.
    struct Route {
        uint64_t number;  // routes are numbered from 1 in the order they begin
        std::thread::id thread;
    };
    class InFlight;

    void routeNotify(RcsIpcIndication& indication, const Services& services);
    void routeIncomingOptions(RcsIpcIndication& indication, const Services& services);
    // An incoming OPTIONS waits for its one answer from now on; a transaction id that comes again opens anew.
    void open(eInstanceID2 instance, uint32_t transactionId);

    using Transaction = std::pair<eInstanceID2, uint32_t>;
    // As many as may wait for a client's answer at once.
    static constexpr size_t kKeptTransactions = 1024;

    RcsProxy& mProxy;
    std::mutex mLock;                              // guards the rest
    std::map<Transaction, bool> mOptionsAnswered;  // the incoming OPTIONS routed here, and whether each is answered
    std::deque<Transaction> mOptionsOrder;         // oldest first
    uint64_t mRoutesBegun = 0;
    std::vector<Route> mRoutes;  // those in flight
    std::condition_variable mRouteEnded;
};

}  // namespace uce
