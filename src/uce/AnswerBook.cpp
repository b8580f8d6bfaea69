#include "uce/AnswerBook.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "imsframework/ImsLog.h"

namespace uce {

namespace {

thread_local AnsweringFor::InHand inHand;

// The NOTIFY last handled on each instance, and the services that have had it. The modem lends one indication to the
// services one after another; a service that finds the same indication and transaction there, and has not had it,
// is a later one of the same turn. One that has had it, or another NOTIFY, starts a new turn.
class AnswerBook {
public:
    // Whether the caller is the first of its turn.
    bool claim(eInstanceID2 instance, const AnsweringFor::InHand& handled, uint32_t transactionId) {
        const std::lock_guard lock(mLock);
        Turn& turn = mTurns[instance];
        if (turn.indication == handled.indication && turn.transactionId == transactionId &&
            std::ranges::find(turn.services, handled.service) == turn.services.end()) {
            turn.services.push_back(handled.service);
            return false;
        }
        turn = {handled.indication, transactionId, {handled.service}};
        return true;
    }

private:
    struct Turn {
        const RcsIpcIndication* indication = nullptr;
        uint32_t transactionId = 0;
        std::vector<const RcsRespIndListener*> services;
    };

    std::mutex mLock;  // guards mTurns
    std::map<eInstanceID2, Turn> mTurns;
};

// Never destroyed: services may answer while the process ends.
AnswerBook& answerBook() {
    static auto* const book = new AnswerBook;
    return *book;
}

}  // namespace

AnsweringFor::AnsweringFor(const RcsRespIndListener* service, const RcsIpcIndication* indication) : mEarlier(inHand) {
    inHand = {service, indication};
}

AnsweringFor::~AnsweringFor() {
    inHand = mEarlier;
}

void answerNotifyOnce(RcsProxy& proxy, eInstanceID2 instance, uint32_t transactionId, SipCode code) {
    const AnsweringFor::InHand handled = inHand;
    if (handled.indication == nullptr || answerBook().claim(instance, handled, transactionId)) {
        answerNotify(proxy, instance, transactionId, code);
    } else {
        IMS_LOG(kDetail, " UceProxy::RespondIncomingNotify tid[%d] is answered already by another service",
                static_cast<int>(transactionId));
    }
}

}  // namespace uce
