#include "uce/AnswerBook.h"

#include <algorithm>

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
    std::unique_lock lock(mLock);
    if (std::ranges::any_of(mRoutes, [](const Route& route) { return route.thread == std::this_thread::get_id(); })) {
        return;
    }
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
    mRouteEnded.wait(lock, [&] { return earlier() == 0; });
}

void AnswerBook::routeNotify(RcsIpcIndication& indication, const Services& services) {
    const uint32_t requestId = indication.getRequestId();
    Services readers;
    std::ranges::copy_if(services, std::back_inserter(readers),
                         [&](const auto& service) { return service->sent(requestId); });
    if (readers.empty()) {
        readers = services;
    }
    std::optional<NotifyAnswer> answer;
    for (const auto& reader : readers) {
        const std::optional<NotifyAnswer> read = reader->readNotify(indication);
        answer = answer ? answer : read;
    }
    if (answer) {
        answerNotify(mProxy, static_cast<eInstanceID2>(indication.getInstanceId()), answer->transactionId,
                     answer->code);
    }
}

void AnswerBook::routeIncomingOptions(RcsIpcIndication& indication, const Services& services) {
    if (services.empty()) {
        return;
    }
    // The transaction opens before any client is told of it, since a client may answer while it is told.
    indication.halVersion = services.front()->decodingVersion();
    UCE_IND_INCOMINGOPTIONS incoming;
    if (!indication.decodeIndicationData(incoming)) {
        return;
    }
    const auto instance = static_cast<eInstanceID2>(indication.getInstanceId());
    open(instance, incoming.transactionId);
    bool heard = false;
    for (const auto& service : services) {
        heard = service->reportIncomingOptions(indication) || heard;
    }
    if (!heard && claimOptionsAnswer(instance, incoming.transactionId)) {
        services.front()->answerIncomingOptions(indication);
    }
}

void AnswerBook::open(eInstanceID2 instance, uint32_t transactionId) {
    const std::lock_guard lock(mLock);
    const Transaction transaction{instance, transactionId};
    if (!mOptionsAnswered.insert_or_assign(transaction, false).second) {
        // Reopened, it is the newest: it must not be forgotten before those that came after its first time.
        mOptionsOrder.erase(std::find(mOptionsOrder.begin(), mOptionsOrder.end(), transaction));
    }
    mOptionsOrder.push_back(transaction);
    if (mOptionsOrder.size() > kKeptTransactions) {
        mOptionsAnswered.erase(mOptionsOrder.front());
        mOptionsOrder.pop_front();
    }
}

bool AnswerBook::claimOptionsAnswer(eInstanceID2 instance, uint32_t transactionId) {
    const std::lock_guard lock(mLock);
    const auto found = mOptionsAnswered.find({instance, transactionId});
    if (found == mOptionsAnswered.end()) {
        return true;
    }
    if (found->second) {
        IMS_LOG(kFlow, "UceProxy::IncomingOptionResponse tid[%d] is answered already", static_cast<int>(transactionId));
        return false;
    }
    found->second = true;
    return true;
}

}  // namespace uce
