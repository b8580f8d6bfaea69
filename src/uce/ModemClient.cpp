#include "uce/ModemClient.h"

#include <atomic>
#include <deque>
#include <limits>
#include <map>
#include <mutex>

#include "imsframework/ImsLog.h"
#include "imsframework/ModemValues.h"
#include "uce/AnswerBook.h"

namespace uce {

namespace {

// The sender of each request of the process, by request id, for the latest `kKept` requests: an answer comes long
// before so many more requests have gone out. The ids start high, away from the small numbers that the modem
// library gives the requests that come without one, so that an answer under such a number is nobody's in
// particular. Any thread may call.
class RequestLedger {
public:
    uint32_t record(uint64_t sender) {
        const std::lock_guard lock(mLock);
        mLast = mLast < kFirstId || mLast == std::numeric_limits<uint32_t>::max() ? kFirstId : mLast + 1;
        mSenders.insert_or_assign(mLast, sender);
        mOrder.push_back(mLast);
        if (mOrder.size() > kKept) {
            mSenders.erase(mOrder.front());
            mOrder.pop_front();
        }
        return mLast;
    }

    std::optional<uint64_t> senderOf(uint32_t requestId) const {
        const std::lock_guard lock(mLock);
        const auto found = mSenders.find(requestId);
        return found != mSenders.end() ? std::optional(found->second) : std::nullopt;
    }

private:
    static constexpr uint32_t kFirstId = 0x40000000;
    static constexpr size_t kKept = 16384;

    mutable std::mutex mLock;  // guards the rest
    uint32_t mLast = 0;
    std::map<uint32_t, uint64_t> mSenders;
    std::deque<uint32_t> mOrder;  // oldest first
};

// Never destroyed: services may send while the process ends.
RequestLedger& ledger() {
    static auto* const requests = new RequestLedger;
    return *requests;
}

// The indications that answer one request, and carry its request id. A NOTIFY is left to the owner of the
// instance's services, which gives one whose subscription no live service made to all of them.
bool answersARequest(const RcsIpcIndication& indication) {
    switch (indication.GetIndType()) {
        case IndicationType::kSipResponse:
        case IndicationType::kCdStatusUpdate:
        case IndicationType::kRepublishResponse:
            return true;
        default:
            return false;
    }
}

}  // namespace

ModemClient::ModemClient(const char* tag, eInstanceID2 instance, RcsProxy& proxy, std::shared_ptr<AnswerBook> answers)
    : RcsRespIndListener(Kind::kCapabilities),
      mTag(tag),
      mInstanceId(instance),
      mProxy(proxy),
      mAnswers(std::move(answers)),
      mSerial(newSerial()) {}

ModemClient::~ModemClient() = default;

bool ModemClient::leftToOwner(RcsIpcIndication& indication) {
    if (mAnswers != nullptr) {
        return indication.GetIndType() == IndicationType::kNotify ||
               indication.GetIndType() == IndicationType::kIncomingOptions;
    }
    // Shares this service, for the length of the call, with nobody.
    return AnswerBook(mProxy).route(indication, {std::shared_ptr<ModemClient>(std::shared_ptr<void>(), this)});
}

bool ModemClient::claimOptionsAnswer(uint32_t transactionId) const {
    return mAnswers == nullptr || mAnswers->claimOptionsAnswer(mInstanceId, transactionId);
}

uint64_t ModemClient::newSerial() {
    static std::atomic<uint64_t> last = 0;
    return ++last;
}

uint32_t ModemClient::numberRequest() const {
    return ledger().record(mSerial);
}

void ModemClient::holdRequests() {
    const std::lock_guard lock(mHeldLock);
    mHeld.emplace();
}

// Under the lock, so that the held requests go out before any that is asked for meanwhile: the proxy's post calls no
// listener.
void ModemClient::sendHeldRequests() {
    const std::lock_guard lock(mHeldLock);
    if (!mHeld) {
        return;
    }
    std::vector<std::unique_ptr<RcsIpcRequest>> held = std::move(*mHeld);
    mHeld.reset();
    for (auto& request : held) {
        request->setRequestId(numberRequest());
        mProxy.postIpcMessage(request.release());
    }
}

void ModemClient::send(std::unique_ptr<RcsIpcRequest> request) const {
    const std::lock_guard lock(mHeldLock);
    if (mHeld) {
        mHeld->push_back(std::move(request));
        return;
    }
    request->setRequestId(numberRequest());
    mProxy.postIpcMessage(request.release());
}

bool ModemClient::sent(uint32_t requestId) const {
    return ledger().senderOf(requestId) == mSerial;
}

bool ModemClient::answersAnother(const RcsIpcMessage& message) const {
    const std::optional<uint64_t> sender = ledger().senderOf(message.getRequestId());
    return sender.has_value() && *sender != mSerial;
}

std::optional<NotifyAnswer> ModemClient::readNotify(RcsIpcIndication& /*indication*/) {
    return std::nullopt;
}

bool ModemClient::reportIncomingOptions(RcsIpcIndication& /*indication*/) {
    return false;
}

void ModemClient::answerIncomingOptions(RcsIpcIndication& /*indication*/) {}

bool ModemClient::accept(RcsIpcResponse* response, uint32_t version) const {
    if (response == nullptr) {
        IMS_LOG(kFlow, "%s:::HandleIpcResponse NULL Pointer Passed in Function", mTag);
        return false;
    }
    if (response->getInstanceId() != mInstanceId) {
        IMS_LOG(kFlow, "%s: IpcResponse not for this sub", mTag);
        return false;
    }
    if (response->getClientCmdId() != ClientCmdId::kUceVersion && answersAnother(*response)) {
        IMS_LOG(kFlow, "%s: IpcResponse answers another service's request[%d]", mTag,
                static_cast<int>(response->getRequestId()));
        return false;
    }
    response->halVersion = version;
    return true;
}

bool ModemClient::accept(RcsIpcIndication* indication, uint32_t version) const {
    if (indication == nullptr) {
        return false;
    }
    if (indication->getInstanceId() != mInstanceId) {
        IMS_LOG(kFlow, "%s: IpcIndication not for this sub", mTag);
        return false;
    }
    if (answersARequest(*indication) && answersAnother(*indication)) {
        IMS_LOG(kFlow, "%s: IpcIndication answers another service's request[%d]", mTag,
                static_cast<int>(indication->getRequestId()));
        return false;
    }
    indication->halVersion = version;
    return true;
}

std::optional<uint32_t> ModemClient::decodeVersion(const RcsIpcResponse& response) {
    UCE_RESP_GETVERSION record;
    return response.decodeResponseData(record) ? std::optional(majorVersionOf(record.version)) : std::nullopt;
}

}  // namespace uce
