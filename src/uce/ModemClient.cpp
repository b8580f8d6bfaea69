#include "uce/ModemClient.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <limits>
#include <tuple>
#include <vector>

#include "android/SystemClock.h"
#include "imsframework/ImsLog.h"
#include "imsframework/ModemValues.h"
#include "uce/AnswerBook.h"

namespace uce {

namespace {

// A request id of the module: kModuleIds, then the sender's number, then a serial of the sender's own. The ids lie
// away from the small numbers that the modem library gives the requests that come without one.
constexpr uint32_t kModuleIds = 0x40000000;
constexpr uint32_t kModuleIdMask = 0xC0000000;
constexpr unsigned kSerialBits = 16;
constexpr size_t kNumbers = (~kModuleIdMask >> kSerialBits) + 1;  // number 0 is the owners' own
constexpr size_t kSerials = size_t{std::numeric_limits<uint16_t>::max()} + 1;
static_assert(ModemClient::kOpenRequestsPerService < kSerials, "the open requests of a service have ids apart");

uint32_t requestIdOf(uint16_t number, uint16_t serial) {
    return kModuleIds | uint32_t{number} << kSerialBits | serial;
}

// The numbers of the live services. A number is free again once its service has gone, yet it is given out again only
// after every number freed before it, and its next holder's serials go on from where the last one's stopped: a late
// answer to a request of a service that has gone finds a request of another only once the ids of the whole range
// have been used since. Any thread may call.
class ServiceNumbers {
public:
    ServiceNumbers() {
        for (size_t number = 1; number < kNumbers; ++number) {
            mFree.push_back({static_cast<uint16_t>(number), 0});
        }
    }

    // With the serial to start after; number 0 when every number is taken.
    std::pair<uint16_t, uint16_t> take() {
        const std::lock_guard lock(mLock);
        if (mFree.empty()) {
            return {0, 0};
        }
        const std::pair<uint16_t, uint16_t> taken = mFree.front();
        mFree.pop_front();
        return taken;
    }

    void release(uint16_t number, uint16_t lastSerial) {
        const std::lock_guard lock(mLock);
        mFree.push_back({number, lastSerial});
    }

private:
    std::mutex mLock;                                 // guards mFree
    std::deque<std::pair<uint16_t, uint16_t>> mFree;  // the free numbers with their last serials, longest free first
};

// Never destroyed: services may come and go while the process ends.
ServiceNumbers& serviceNumbers() {
    static auto* const numbers = new ServiceNumbers;
    return *numbers;
}

// The indications that answer one request, and carry its request id. A NOTIFY is left to the owner of the
// instance's services.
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

// Whether `indication` reports that the modem no longer holds what it held for `instance`: a restart takes the link
// down for every SIM, ends the instance, or leaves its service unavailable, and the answers to what was asked before
// never come.
bool reportsStateGone(const RcsIpcIndication& indication, eInstanceID2 instance) {
    constexpr unsigned char kDown = 0;
    const auto& payload = indication.getBufferData();
    switch (indication.GetIndType()) {
        case IndicationType::kLinkLocalStatus:
            return !payload.empty() && payload.front() == kDown;
        case IndicationType::kInstanceStatus:
            return indication.getInstanceId() == instance && !payload.empty() && payload.front() == kDown;
        case IndicationType::kServiceAvailable: {
            UCE_IND_SERVICEAVAILABLE record;
            return indication.getInstanceId() == instance && indication.decodeIndicationData(record) &&
                   record.status == UCE_IND_SERVICEAVAILABLE::Status::kUnavailable;
        }
        default:
            return false;
    }
}

}  // namespace

NotifyAnswer answerTo(const UCE_IND_NOTIFYMSGRECEIVED& notify, SipCode code) {
    const SubscriptionLifetime lifetime = readSubscriptionLifetime(notify.subscriptionState);
    return {notify.transactionId, code, lifetime.terminated, lifetime.expires};
}

void answerOk(RCS_IPC_CDSTATUSUPATE& record) {
    constexpr uint16_t kSipOk = 200;
    static constexpr char kOkPhrase[] = "OK";
    record.sipCode = kSipOk;
    record.reasonPhrase = {sizeof kOkPhrase, kOkPhrase};
}

uint32_t unownedRequestId() {
    static std::atomic<uint16_t> lastSerial = 0;
    return requestIdOf(0, ++lastSerial);
}

ModemClient::ModemClient(const char* tag, eInstanceID2 instance, RcsProxy& proxy, std::shared_ptr<AnswerBook> answers)
    : RcsRespIndListener(Kind::kCapabilities),
      mTag(tag),
      mInstanceId(instance),
      mProxy(proxy),
      mAnswers(std::move(answers)),
      mSerial(newSerial()) {
    std::tie(mNumber, mLastSerial) = serviceNumbers().take();
    if (mNumber == 0) {
        IMS_LOG(kError, "%s: no request id is free for this service: it sends nothing", mTag);
    }
}

ModemClient::~ModemClient() {
    if (mAnswers != nullptr) {
        mAnswers->forget(*this);
    }
    const std::lock_guard lock(mLock);
    releaseNumberLocked();
}

void ModemClient::releaseNumberLocked() {
    if (mNumber != 0) {
        serviceNumbers().release(mNumber, mLastSerial);
        mNumber = 0;
    }
}

uint64_t ModemClient::newSerial() {
    static std::atomic<uint64_t> last = 0;
    return ++last;
}

bool ModemClient::numberedByModule(uint32_t requestId) {
    return (requestId & kModuleIdMask) == kModuleIds;
}

bool ModemClient::holds(uint32_t requestId) const {
    const std::lock_guard lock(mLock);
    const auto found = mOpen.find(requestId);
    return found != mOpen.end() && !lapsedLocked(found->second, android::uptimeMillis());
}

bool ModemClient::listensFor(uint32_t requestId) const {
    const std::lock_guard lock(mLock);
    const auto found = mOpen.find(requestId);
    return found != mOpen.end() && !found->second.ended && !lapsedLocked(found->second, android::uptimeMillis());
}

void ModemClient::notified(uint32_t requestId, const NotifyAnswer& notify) {
    const std::lock_guard lock(mLock);
    closeLapsedLocked();
    const auto found = mOpen.find(requestId);
    if (found == mOpen.end() || found->second.awaited.kind != Awaited::Kind::kSubscription) {
        return;
    }
    Open& open = found->second;
    open.notified = true;
    if (notify.endsSubscription) {
        open.ended = true;
        closeIfDoneLocked(found);
    } else {
        constexpr int64_t kMillisPerSecond = 1000;
        setDeadlineLocked(found, int64_t{notify.expires.value_or(0)} * kMillisPerSecond + kAnswerWaitMillis);
    }
}

size_t ModemClient::openRequests() const {
    const std::lock_guard lock(mLock);
    const int64_t now = android::uptimeMillis();
    return static_cast<size_t>(
        std::ranges::count_if(mOpen, [&](const auto& entry) { return !lapsedLocked(entry.second, now); }));
}

bool ModemClient::lapsedLocked(const Open& open, int64_t now) const {
    return open.deadline != mDeadlines.end() && open.deadline->first <= now;
}

void ModemClient::setDeadlineLocked(OpenRequests::iterator open, std::optional<int64_t> millis) {
    Deadlines::iterator& deadline = open->second.deadline;
    if (deadline != mDeadlines.end()) {
        mDeadlines.erase(deadline);
    }
    deadline = millis ? mDeadlines.emplace(android::uptimeMillis() + *millis, open->first) : mDeadlines.end();
}

// A failed response or a refusal has closed the request before it gets here.
void ModemClient::closeIfDoneLocked(OpenRequests::iterator found) {
    const Open& open = found->second;
    bool done = false;
    switch (open.awaited.kind) {
        case Awaited::Kind::kNothingMore:
            done = open.responded;
            break;
        case Awaited::Kind::kResults:
            done = open.responded && open.awaited.results == 0;
            break;
        case Awaited::Kind::kPublication:
            done = open.responded && open.sipAnswer == SipAnswer::kRefused;
            break;
        case Awaited::Kind::kSubscription:
            done = open.responded &&
                   (open.sipAnswer == SipAnswer::kRefused || (open.sipAnswer == SipAnswer::kAccepted && open.ended));
            break;
    }
    if (done) {
        closeLocked(found);
    } else if (open.awaited.kind == Awaited::Kind::kPublication && open.responded &&
               open.sipAnswer == SipAnswer::kAccepted) {
        setDeadlineLocked(found, std::nullopt);  // it lasts until another takes its place
    } else if (!open.notified || open.ended) {   // else its NOTIFY has said how long it lives
        setDeadlineLocked(found, kAnswerWaitMillis);
    }
}

void ModemClient::closeLocked(OpenRequests::iterator open) {
    if (open->second.deadline != mDeadlines.end()) {
        mDeadlines.erase(open->second.deadline);
    }
    mOpen.erase(open);
}

void ModemClient::closeTakenByModemLocked() {
    size_t closed = 0;
    for (auto open = mOpen.begin(); open != mOpen.end();) {
        const auto next = std::next(open);
        if (open->second.responded) {
            closeLocked(open);
            ++closed;
        }
        open = next;
    }
    if (closed != 0 || !mOpen.empty()) {
        IMS_LOG(kFlow, "%s: the modem's state is gone: %d open requests are closed, %d await their response", mTag,
                static_cast<int>(closed), static_cast<int>(mOpen.size()));
    }
}

void ModemClient::closeAllLocked() {
    mOpen.clear();
    mDeadlines.clear();
}

void ModemClient::closeLapsedLocked() {
    const int64_t now = android::uptimeMillis();
    int lapsed = 0;
    for (; !mDeadlines.empty() && mDeadlines.begin()->first <= now; ++lapsed) {
        closeLocked(mOpen.find(mDeadlines.begin()->second));
    }
    if (lapsed != 0) {
        IMS_LOG(kFlow, "%s: %d requests have waited for their answers as long as they may, and are closed", mTag,
                lapsed);
    }
}

void ModemClient::end() {
    mHearing.close();
    {
        const std::lock_guard lock(mLock);
        closeAllLocked();
        releaseNumberLocked();
    }
    // Unregistering waits for the delivery thread to leave this service, which a close inside a call to a client
    // must not: the service hears nothing any more, and its destructor unregisters it.
    if (!CallGate::insideCall()) {
        mProxy.RemoveListener(this);
    }
    if (mAnswers != nullptr) {
        mAnswers->forget(*this);
        mAnswers->waitForRoutes();
    }
}

bool ModemClient::refusesCall(const char* method) const {
    if (hearing()) {
        return false;
    }
    IMS_LOG(kError, "%s::%s refused: the service is closed", mTag, method);
    return true;
}

bool ModemClient::leftToOwner(RcsIpcIndication& indication) {
    if (mAnswers != nullptr) {
        return indication.GetIndType() == IndicationType::kNotify ||
               indication.GetIndType() == IndicationType::kIncomingOptions;
    }
    if (indication.getInstanceId() != mInstanceId) {
        return false;  // for `accept` to refuse
    }
    // Shares this service, for the length of the call, with nobody.
    return AnswerBook(mProxy).route(indication, {std::shared_ptr<ModemClient>(std::shared_ptr<void>(), this)});
}

bool ModemClient::claimOptionsAnswer(uint32_t transactionId) const {
    return mAnswers == nullptr || mAnswers->claimOptionsAnswer(*this, mInstanceId, transactionId);
}

std::optional<uint32_t> ModemClient::open(Awaited awaited) {
    const std::lock_guard lock(mLock);
    // An ended service's answers reach no one, so it holds nothing open.
    if (!hearing()) {
        return unownedRequestId();
    }
    closeLapsedLocked();
    if (mNumber == 0 || mOpen.size() >= kOpenRequestsPerService) {
        IMS_LOG(kError, "%s: refuses a request, with %d open", mTag, static_cast<int>(mOpen.size()));
        return std::nullopt;
    }
    uint32_t requestId = 0;
    do {
        requestId = requestIdOf(mNumber, ++mLastSerial);
    } while (mOpen.contains(requestId));
    const auto opened = mOpen.emplace(requestId, Open{.awaited = awaited, .deadline = mDeadlines.end()}).first;
    setDeadlineLocked(opened, kAnswerWaitMillis);
    return requestId;
}

void ModemClient::holdRequests() {
    const std::lock_guard lock(mLock);
    mHeld.emplace();
}

// Under the lock, so that the held requests go out before any that is asked for meanwhile: the proxy's post calls no
// listener.
void ModemClient::sendHeldRequests() {
    const std::lock_guard lock(mLock);
    if (!mHeld) {
        return;
    }
    std::vector<std::unique_ptr<RcsIpcRequest>> held = std::move(*mHeld);
    mHeld.reset();
    for (auto& request : held) {
        mProxy.postIpcMessage(request.release());
    }
}

bool ModemClient::send(std::unique_ptr<RcsIpcRequest> request, Awaited awaited) {
    const std::optional<uint32_t> requestId = open(awaited);
    if (!requestId) {
        return false;
    }
    request->setRequestId(*requestId);
    const std::lock_guard lock(mLock);
    if (mHeld) {
        mHeld->push_back(std::move(request));
    } else {
        mProxy.postIpcMessage(request.release());
    }
    return true;
}

bool ModemClient::answersOpenRequest(const RcsIpcResponse& response) {
    const std::lock_guard lock(mLock);
    closeLapsedLocked();
    const auto found = mOpen.find(response.getRequestId());
    if (found == mOpen.end()) {
        return false;
    }
    found->second.responded = true;
    if (response.getResponseStatus() != kModemSuccess) {
        closeLocked(found);
    } else {
        closeIfDoneLocked(found);
    }
    return true;
}

// Decoded, the indication is ready for the service that holds its request.
bool ModemClient::answersOpenRequest(const RcsIpcIndication& indication) {
    std::unique_lock lock(mLock);
    closeLapsedLocked();
    const auto found = mOpen.find(indication.getRequestId());
    if (found == mOpen.end()) {
        return false;
    }
    Awaited& awaited = found->second.awaited;
    if (indication.GetIndType() == IndicationType::kCdStatusUpdate && awaited.kind == Awaited::Kind::kResults) {
        if (awaited.results != 0) {
            --awaited.results;
        }
        closeIfDoneLocked(found);
    } else if (indication.GetIndType() == IndicationType::kSipResponse) {
        lock.unlock();
        UCE_IND_SIPRESPONSERECEIVED record;
        if (!indication.decodeIndicationData(record)) {
            return true;
        }
        answered(indication.getRequestId(), record.sipCode < kFirstRefusalCode);
    }
    return true;
}

// The network holds one publication of the service's at a time: the one that it accepted last takes the place of
// those that it accepted before, whose republications come no more, while publications still unanswered stay open.
void ModemClient::answered(uint32_t requestId, bool accepted) {
    const std::lock_guard lock(mLock);
    const auto found = mOpen.find(requestId);
    if (found == mOpen.end()) {
        return;
    }
    Open& open = found->second;
    open.sipAnswer = accepted ? SipAnswer::kAccepted : SipAnswer::kRefused;
    if (accepted && open.awaited.kind == Awaited::Kind::kPublication) {
        for (auto other = mOpen.begin(); other != mOpen.end();) {
            const auto next = std::next(other);
            if (other != found && other->second.awaited.kind == Awaited::Kind::kPublication &&
                other->second.sipAnswer == SipAnswer::kAccepted) {
                closeLocked(other);
            }
            other = next;
        }
    }
    closeIfDoneLocked(found);
}

std::optional<NotifyAnswer> ModemClient::readNotify(RcsIpcIndication& /*indication*/) {
    return std::nullopt;
}

bool ModemClient::reportIncomingOptions(RcsIpcIndication& /*indication*/) {
    return false;
}

bool ModemClient::answerIncomingOptions(RcsIpcIndication& /*indication*/) {
    return false;
}

bool ModemClient::accept(RcsIpcResponse* response, uint32_t version) {
    if (response == nullptr) {
        IMS_LOG(kFlow, "%s:::HandleIpcResponse NULL Pointer Passed in Function", mTag);
        return false;
    }
    if (response->getInstanceId() != mInstanceId) {
        IMS_LOG(kFlow, "%s: IpcResponse not for this sub", mTag);
        return false;
    }
    if (!hearing()) {
        return false;
    }
    if (numberedByModule(response->getRequestId()) && !answersOpenRequest(*response)) {
        IMS_LOG(kFlow, "%s: IpcResponse answers no open request[%d] of this service", mTag,
                static_cast<int>(response->getRequestId()));
        return false;
    }
    response->halVersion = version;
    return true;
}

bool ModemClient::accept(RcsIpcIndication* indication, uint32_t version) {
    if (indication == nullptr) {
        return false;
    }
    const bool ofThisInstance = indication->getInstanceId() == mInstanceId;
    if (ofThisInstance) {
        indication->halVersion = version;
    }
    if (reportsStateGone(*indication, mInstanceId)) {
        const std::lock_guard lock(mLock);
        closeLapsedLocked();
        closeTakenByModemLocked();
    }
    if (!ofThisInstance) {
        IMS_LOG(kFlow, "%s: IpcIndication not for this sub", mTag);
        return false;
    }
    if (!hearing()) {
        return false;
    }
    if (answersARequest(*indication) && numberedByModule(indication->getRequestId()) &&
        !answersOpenRequest(*indication)) {
        IMS_LOG(kFlow, "%s: IpcIndication answers no open request[%d] of this service", mTag,
                static_cast<int>(indication->getRequestId()));
        return false;
    }
    return true;
}

std::optional<uint32_t> ModemClient::decodeVersion(const RcsIpcResponse& response) {
    UCE_RESP_GETVERSION record;
    return response.decodeResponseData(record) ? std::optional(majorVersionOf(record.version)) : std::nullopt;
}

}  // namespace uce
