// One answer to each thing that the network sends an instance: a NOTIFY, an incoming OPTIONS.
//
// The modem hands such a message, as one indication, to every capability service of its instance, yet the network
// wants one answer. So the services leave these indications to what owns them (the root service for a SIM's
// services, a slot manager for a slot's), which knows the live services of each instance: for each indication it
// hands the message to the services that are to read it and answers it once. Nothing here tells one NOTIFY from
// another by a buffer or a transaction id, so reused buffers and repeated transaction ids change nothing.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "uce/ModemClient.h"

namespace uce {

// Owned by the root service or a slot manager. Any thread may call.
class AnswerBook {
public:
    using Services = std::vector<std::shared_ptr<ModemClient>>;

    explicit AnswerBook(RcsProxy& proxy) : mProxy(proxy) {}

    // Hands `indication` to `services`, the live services of its instance, and answers it once, on the delivery
    // thread with no lock held. A NOTIFY goes to the service that sent its subscription or, when no live service
    // did, to all of them, and is answered with the code of the first that reads it. An incoming OPTIONS goes to all
    // of them; when no listener hears of it, the first service answers it for the device. Other indications are
    // left. False when `indication` is none of these.
    bool route(RcsIpcIndication& indication, const Services& services);

    // Whether a client's answer to the incoming OPTIONS `transactionId` of `instance` may go out: only the first of
    // an OPTIONS that was routed here, and any for one that was not.
    bool claimOptionsAnswer(eInstanceID2 instance, uint32_t transactionId);

private:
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
};

}  // namespace uce
