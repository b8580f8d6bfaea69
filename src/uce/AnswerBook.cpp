/*
 * Takes a modem indication to the live services of its instance and answers it on their behalf.
 * `route` settles a NOTIFY before it returns, while an incoming OPTIONS becomes an entry in
 * mOptionsWaiting that can outlast its route. The entry goes when `claimOptionsAnswer`, `routed`
 * or `forget` takes it, or when its time is up, and its removal under mLock decides who may
 * answer. Entries name services by serial and so keep none alive. Messages are handed to services
 * and posted to the proxy with mLock free, because a listener may call back into the book at once.
 */
#include "uce/AnswerBook.h"

#include <algorithm>

#include "android/SystemClock.h"
#include "imsframework/CallGate.h"
#include "imsframework/ImsLog.h"

namespace uce {

// A route, counted from before its services are asked for until it has let go of them.
class AnswerBook::InFlight {
public:
    explicit InFlight(AnswerBook& book) : mBook(book) {
        const std::lock_guard lock(mBook.mLock);
        mNumber = ++mBook.mRoutesBegun;
        mBook.mRoutes.push_back({mNumber, std::this_thread::get_id()});
    }

    ~InFlight() {
        const std::lock_guard lock(mBook.mLock);
        std::erase_if(mBook.mRoutes, [&](const Route& route) { return route.number == mNumber; });
        // Wakes every waiter, since each may be waiting for a different set of routes.
        mBook.mRouteEnded.notify_all();
    }

    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;

private:
    AnswerBook& mBook;
    uint64_t mNumber = 0;
};

bool AnswerBook::route(RcsIpcIndication& indication, const LiveServices& live) {
    const IndicationType type = indication.GetIndType();
    if (type != IndicationType::kNotify && type != IndicationType::kIncomingOptions) {
        return false;
    }
    // Declared before `services` and so destroyed after it: the route counts as ended only once
    // its references are gone. Were `live` asked first, a service could be dropped and waited for
    // while a route not yet counted still held it.
    const InFlight inFlight(*this);
    const Services services = live();
    if (type == IndicationType::kNotify) {
        routeNotify(indication, services);
    } else {
        routeIncomingOptions(indication, services);
    }
    return true;
}

void AnswerBook::waitForRoutes() {
    if (CallGate::insideCall()) {
        return;
    }
    std::unique_lock lock(mLock);
    // A route of this very thread cannot end while the thread sleeps here, so waiting for it would
    // never finish.
    if (std::ranges::any_of(mRoutes, [](const Route& route) { return route.thread == std::this_thread::get_id(); })) {
        return;
    }
    // Later routes are not waited for, so a steady stream of them cannot hold the caller. With 5
    // begun and routes 4 and 5 in flight, it waits for those two and ignores a route 6 that begins
    // meanwhile.
    const uint64_t begun = mRoutesBegun;
    const auto earlier = [&] {
        return std::ranges::count_if(mRoutes, [&](const Route& route) { return route.number <= begun; });
    };
    const auto waiting = earlier();
    if (waiting == 0) {
        return;
    }
    lock.unlock();
    IMS_LOG(kFlow, "AnswerBook::waitForRoutes waits for %d routes in flight", static_cast<int>(waiting));
    lock.lock();
    // Routes may have ended while the lock was free for the log. The predicate is tested before
    // the first sleep, so a notification sent in that gap is not missed.
    mRouteEnded.wait(lock, [&] { return earlier() == 0; });
}

void AnswerBook::routeNotify(RcsIpcIndication& indication, const Services& services) {
    const uint32_t requestId = indication.getRequestId();
    const bool numbered = ModemClient::numberedByModule(requestId);
    Services readers;
    std::ranges::copy_if(services, std::back_inserter(readers),
                         [&](const auto& service) { return !numbered || service->listensFor(requestId); });
    std::optional<NotifyAnswer> answer;
    // The loop goes on after the first answer, so that every reader gets the message, but only the
    // first code is kept. Readers that give nothing, 200 and 481 in turn lead to a single answer
    // of 200.
    for (const auto& reader : readers) {
        const std::optional<NotifyAnswer> read = reader->readNotify(indication);
        if (numbered && read) {
            reader->notified(requestId, *read);
        }
        answer = answer ? answer : read;
    }
    const auto instance = static_cast<eInstanceID2>(indication.getInstanceId());
    if (answer) {
        answerNotify(mProxy, instance, answer->transactionId, answer->code);
        return;
    }
    // No reader gave a transaction id, so the message is decoded here to learn it. If that fails
    // too, there is no transaction to name and nothing is sent.
    indication.halVersion = services.empty() ? mProxy.mUceVersion.load() : services.front()->decodingVersion();
    if (UCE_IND_NOTIFYMSGRECEIVED notify; indication.decodeIndicationData(notify)) {
        IMS_LOG(kFlow, "AnswerBook: NOTIFY tid[%d] of request[%d] is of no live subscription",
                static_cast<int>(notify.transactionId), static_cast<int>(requestId));
        answerNotify(mProxy, instance, notify.transactionId, SipCode::kNoSuchSubscription);
    }
}

void AnswerBook::routeIncomingOptions(RcsIpcIndication& indication, const Services& services) {
    indication.halVersion = services.empty() ? mProxy.mUceVersion.load() : services.front()->decodingVersion();
    UCE_IND_INCOMINGOPTIONS incoming;
    if (!indication.decodeIndicationData(incoming)) {
        return;
    }
    const Transaction transaction{static_cast<eInstanceID2>(indication.getInstanceId()), incoming.transactionId};
    // Must come before any service hears of the OPTIONS: a listener may answer from inside
    // reportIncomingOptions, and claimOptionsAnswer grants only what it finds waiting.
    open(transaction);
    // Once a listener has answered, the entry is gone. The remaining services are still told, and
    // handTo and withdraw then find nothing to change.
    for (const auto& service : services) {
        handTo(transaction, service->serial());
        if (!service->reportIncomingOptions(indication)) {
            withdraw(transaction, service->serial());
        }
    }
    // No listener heard it, or those that did have ended meanwhile.
    if (routed(transaction) && std::ranges::none_of(services, [&](const auto& service) {
            // The search stops at the first service that answers, so no second one does. With no
            // services at all it comes out true, and the book answers.
            return service->answerIncomingOptions(indication);
        })) {
        answerForDevice(transaction);
    }
}

void AnswerBook::open(const Transaction& transaction) {
    const std::lock_guard lock(mLock);
    expireLocked();
    // The clock is read under mLock and the wait is constant, so the ends are appended in
    // ascending order and expireLocked need only look at the front.
    const int64_t until = android::uptimeMillis() + kOptionsAnswerWaitMillis;
    mOptionsWaiting.insert_or_assign(transaction, Waiting{.services = {}, .until = until});
    mOptionsByAge.emplace_back(until, transaction);
}

void AnswerBook::expireLocked() {
    const int64_t now = android::uptimeMillis();
    // An answered OPTIONS leaves its entry here until its time, when the map no longer holds it.
    // With a wait of W, one opened at 1000 and, still waiting, again at 3000 has two entries: that
    // of 1000 + W no longer matches `until` and is merely dropped, and that of 3000 + W ends the
    // wait.
    while (!mOptionsByAge.empty() && mOptionsByAge.front().first <= now) {
        const auto& [until, transaction] = mOptionsByAge.front();
        // One that came again waits anew.
        if (const auto found = mOptionsWaiting.find(transaction);
            found != mOptionsWaiting.end() && found->second.until == until) {
            mOptionsWaiting.erase(found);
        }
        mOptionsByAge.pop_front();
    }
}

void AnswerBook::handTo(const Transaction& transaction, uint64_t service) {
    const std::lock_guard lock(mLock);
    if (const auto found = mOptionsWaiting.find(transaction); found != mOptionsWaiting.end()) {
        found->second.services.push_back(service);
    }
}

void AnswerBook::withdraw(const Transaction& transaction, uint64_t service) {
    const std::lock_guard lock(mLock);
    if (const auto found = mOptionsWaiting.find(transaction); found != mOptionsWaiting.end()) {
        std::erase(found->second.services, service);
    }
}

bool AnswerBook::routed(const Transaction& transaction) {
    const std::lock_guard lock(mLock);
    const auto found = mOptionsWaiting.find(transaction);
    if (found == mOptionsWaiting.end()) {
        return false;  // answered
    }
    // Passes the duty to answer from the route to `forget`. The flag and the list are handled
    // under one lock, so a service that ends meanwhile is noticed either here or there, not by
    // both.
    found->second.routing = false;
    if (!found->second.services.empty()) {
        return false;
    }
    mOptionsWaiting.erase(found);
    return true;
}

bool AnswerBook::claimOptionsAnswer(const ModemClient& service, eInstanceID2 instance, uint32_t transactionId) {
    {
        const std::lock_guard lock(mLock);
        expireLocked();
        const auto found = mOptionsWaiting.find({instance, transactionId});
        if (found != mOptionsWaiting.end() &&
            std::ranges::find(found->second.services, service.serial()) != found->second.services.end()) {
            // Found and removed under one lock: of two services that claim the same OPTIONS at
            // once, the second finds no entry and is refused.
            mOptionsWaiting.erase(found);
            return true;
        }
    }
    IMS_LOG(kFlow, "UceProxy::IncomingOptionResponse tid[%d] waits for no answer of this service",
            static_cast<int>(transactionId));
    return false;
}

void AnswerBook::forget(const ModemClient& service) {
    std::vector<Transaction> abandoned;
    {
        const std::lock_guard lock(mLock);
        expireLocked();
        for (auto waiting = mOptionsWaiting.begin(); waiting != mOptionsWaiting.end();) {
            auto& [transaction, state] = *waiting;
            // With services 3 and 7 waited for, the end of 3 leaves the wait to 7, and the end of
            // 7 then abandons the OPTIONS. While the route still runs the entry stays, and
            // `routed` finds the empty list.
            if (std::erase(state.services, service.serial()) != 0 && state.services.empty() && !state.routing) {
                abandoned.push_back(transaction);
                waiting = mOptionsWaiting.erase(waiting);
            } else {
                ++waiting;
            }
        }
    }
    // The entries are already out of the map, so no late claim can answer them a second time.
    for (const Transaction& transaction : abandoned) {
        answerForDevice(transaction);
    }
}

void AnswerBook::answerForDevice(const Transaction& transaction) {
    IMS_LOG(kFlow, "UceProxy::IncomingOptionResponse tid[%d] is answered for the device",
            static_cast<int>(transaction.second));
    RCS_IPC_CDSTATUSUPATE answer;
    answerOk(answer);
    auto request = std::make_unique<RcsIpcRequest>();
    request->setInstanceId(static_cast<uint16_t>(transaction.first));
    request->IncomingOptionResponse(transaction.second, &answer, /*contactBlocked=*/false);
    request->setRequestId(unownedRequestId());
    mProxy.postIpcMessage(request.release());
}

}  // namespace uce
