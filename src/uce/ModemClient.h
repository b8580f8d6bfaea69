// The base of the four capability services: their end of the exchange with one modem instance.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "imsframework/CallGate.h"
#include "imsframework/SipTimers.h"
#include "modem/RcsIpcRequest.h"
#include "modem/RcsProxy.h"
#include "uce/NotifySteps.h"
#include "uce/Sweeper.h"

namespace uce {

class AnswerBook;

// The one answer to a NOTIFY that a service would give.
struct NotifyAnswer {
    uint32_t transactionId = 0;
    SipCode code{};
    bool endsSubscription = false;    // its Subscription-State is terminated
    std::optional<uint32_t> expires;  // for how many seconds more its Subscription-State lets the subscription live
};

// The answer to `notify`, which a service read.
NotifyAnswer answerTo(const UCE_IND_NOTIFYMSGRECEIVED& notify, SipCode code);

// The modem's interface version that brought reason headers and the current form of the capability commands.
inline constexpr uint32_t kCurrentModemVersion = 5;

// The first SIP code of a final answer that refuses a request.
inline constexpr uint16_t kFirstRefusalCode = 300;

// For `RcsProxy::NotifyModemOptionsClientStatus`.
inline constexpr int kOptionsClientGone = 0;
inline constexpr int kOptionsClientPresent = 1;

// What else a request waits for once the modem has accepted it.
struct Awaited {
    enum class Kind : uint8_t {
        kNothingMore,   // the response is all
        kResults,       // `results` capability results
        kPublication,   // the SIP answer and the republications, until another publication is accepted
        kSubscription,  // the SIP answer, and NOTIFYs until one ends the subscription, in either order (RFC 6665)
    };

    Kind kind = Kind::kNothingMore;
    uint32_t results = 0;
};

// An id of the module's that no service holds: for the answers that the owner of the services gives on its own.
uint32_t unownedRequestId();

// Makes `record` a 200 "OK" answer to an incoming OPTIONS, which claims no capabilities until they are added.
void answerOk(RCS_IPC_CDSTATUSUPATE& record);

// Any thread may call. The derived class registers with the proxy once it is complete, and unregisters first of all.
//
// Whose an answer is, is known by construction. Every request that a service sends has an id that carries the
// service's own number, which no other live service has, and the service holds the request open until the first of
// its ends:
// - done: all that it awaits has come, the modem's response and the rest (its last result; for a subscription its SIP
//   answer and the NOTIFY that ends it, in any order; for a publication nothing, until another publication is
//   accepted); a failed response or a refusal is all that comes;
// - the service's end, when it gives its number back;
// - the modem's state gone (the link down for every SIM, the instance gone, or the instance's service unavailable):
//   it ends the requests that the old modem had taken, those whose response had come. The modem's messages come in
//   order, so one whose response has not come may have reached the restarted modem: it waits on, and a response
//   that comes shows that the restarted modem took it;
// - lapsed: kAnswerWaitMillis without the next answer that it awaits, and for an accepted subscription the expires
//   of its latest NOTIFY and kAnswerWaitMillis more. The sweep thread closes a lapsed request within
//   Sweeper::kSweepMillis whether or not anything else comes (uce/Sweeper.h).
// A request that ends so tells the client nothing more; its answers that come afterwards are for no one. An answer
// under one of the module's ids is for the service that holds it open, and for no one else: when none does, it is
// dropped. An answer under an id that the module did not set is for every service of its instance, as if each were
// alone. A NOTIFY and an incoming OPTIONS are left to the owner of the instance's services (uce/AnswerBook.h).
class ModemClient : public RcsRespIndListener {
public:
    // RFC 3261's 64 x T1: the longest that an open request waits for each of its answers, and a subscription for its
    // first NOTIFY (Timer N of RFC 6665).
    static constexpr int64_t kAnswerWaitMillis = kSipTransactionTimeoutMillis;
    // The most requests that a service holds open at once: its client's share of the modem's waits and of what is
    // kept for them, far above what an app asks at a time.
    static constexpr size_t kOpenRequestsPerService = 1024;

    eInstanceID2 instanceId() const { return mInstanceId; }
    // This service's, which no other service of the process has had.
    uint64_t serial() const { return mSerial; }

    // Whether `requestId` is one that the module numbered, rather than the modem library.
    static bool numberedByModule(uint32_t requestId);

    // Whether this service holds the request of `requestId` open.
    bool holds(uint32_t requestId) const;
    // Whether the NOTIFYs of the subscription of `requestId` are for this service: it holds it open, and no NOTIFY
    // has ended it.
    bool listensFor(uint32_t requestId) const;
    // This service read `notify`, a NOTIFY of the subscription of `requestId`. One that ends the subscription closes
    // it once its response and its SIP answer have come too, and after kAnswerWaitMillis at most; another keeps it
    // open for its expires and kAnswerWaitMillis more.
    void notified(uint32_t requestId, const NotifyAnswer& notify);
    // How many requests the service holds open.
    size_t openRequests() const;

    // From now on the service hears nothing from the modem, and tells its clients nothing: no answer to its requests
    // and nothing that its owner hands out, not even what was being handed out when this was called, and it forgets
    // its open requests. Requests still go out, under ids that no service holds. Any thread may call, inside a
    // callback too; call it with no lock held that a callback may need. Made outside every call to a client, it waits
    // for the calls under way on other threads; made inside one, it waits for no thread (CallGate).
    void end();
    bool hearing() const { return !mHearing.closed(); }
    // Whether the service has ended, and so refuses its client's call to `method` with a log line: a closed service
    // takes no more requests and sends nothing.
    bool refusesCall(const char* method) const;

    // What the network sends an instance, which the owner of the instance's services hands to each of them
    // (uce/AnswerBook.h). On the delivery thread. The answer that the service would give to a NOTIFY, or nothing when
    // it has no one to give the NOTIFY to.
    virtual std::optional<NotifyAnswer> readNotify(RcsIpcIndication& indication);
    // The modem interface version by which this service decodes what the modem sends it.
    virtual uint32_t decodingVersion() const = 0;
    // Tells the listeners of an incoming OPTIONS; false when no listener heard it.
    virtual bool reportIncomingOptions(RcsIpcIndication& indication);
    // Answers an incoming OPTIONS that no listener has heard of; false when it leaves that to the owner.
    virtual bool answerIncomingOptions(RcsIpcIndication& indication);

protected:
    // `tag` starts the log lines, and lives as long as the process. `answers` is that of the owner of the instance's
    // services; a service without one is alone.
    ModemClient(const char* tag, eInstanceID2 instance, RcsProxy& proxy, std::shared_ptr<AnswerBook> answers = nullptr);
    ~ModemClient() override;

    // Whether `indication` is one that the owner hands out (a NOTIFY, an incoming OPTIONS); a service that is alone
    // hands it to itself here.
    bool leftToOwner(RcsIpcIndication& indication);
    // Whether this service's answer to the incoming OPTIONS `transactionId` may go out: the owner handed it to this
    // service, and it has no answer yet. A refusal is logged.
    bool claimOptionsAnswer(uint32_t transactionId) const;

    // Sends a request for this instance, which `encode` fills, under an id of this service's own, and holds it open
    // for its answers; while the service holds its requests, keeps it for `sendHeldRequests`. False, with nothing
    // sent, when the service has as many requests open as its ids can tell apart.
    template <typename Encode>
    bool post(Awaited awaited, Encode encode) {
        auto request = std::make_unique<RcsIpcRequest>();
        request->setInstanceId(static_cast<uint16_t>(mInstanceId));
        encode(*request);
        return send(std::move(request), awaited);
    }

    // For a service that its client may ask before it listens to the modem: from now on its requests wait, so that
    // no answer comes while nobody hears it. Before anyone can ask.
    void holdRequests();
    // Sends the requests held, in the order in which they were asked for, and each later one at once. Once the
    // service listens.
    void sendHeldRequests();

    // Whether a message is for this service; if so, it is made ready to be decoded as `version`, and a final answer
    // closes its request. Null is for nobody, and so is anything once the service has ended, and an answer under one
    // of the module's ids that this service does not hold open. An indication that reports the modem's state of this
    // instance gone first closes the requests that the modem had taken.
    bool accept(RcsIpcResponse* response, uint32_t version);
    bool accept(RcsIpcIndication* indication, uint32_t version);

    // Makes `call`, which tells a client something, while the service hears: whether it was made and reached the
    // client.
    template <typename Call>
    bool tellClient(Call call) const {
        return mHearing.pass(call);
    }

    // What a version response reports; nothing when it does not decode.
    static std::optional<uint32_t> decodeVersion(const RcsIpcResponse& response);

    const char* const mTag;
    const eInstanceID2 mInstanceId;
    RcsProxy& mProxy;
    const std::shared_ptr<AnswerBook> mAnswers;

private:
    using Deadlines = std::multimap<int64_t, uint32_t>;  // request ids by when their wait ends
    enum class SipAnswer : uint8_t { kNone, kAccepted, kRefused };
    struct Open {
        Awaited awaited;
        Deadlines::iterator deadline;  // mDeadlines.end() while it waits for nothing that ends
        bool responded = false;        // the modem's response came
        SipAnswer sipAnswer = SipAnswer::kNone;
        bool ended = false;     // a subscription that a NOTIFY has ended
        bool notified = false;  // a subscription that a NOTIFY has come for
    };
    using OpenRequests = std::map<uint32_t, Open>;  // by request id

    bool send(std::unique_ptr<RcsIpcRequest> request, Awaited awaited);
    // A new id for a request, held open from now on; nothing when the service has no free id.
    std::optional<uint32_t> open(Awaited awaited);
    // Whether `message`, under one of the module's ids, answers a request that this service holds open; what it
    // brings may close it.
    bool answersOpenRequest(const RcsIpcResponse& response);
    bool answersOpenRequest(const RcsIpcIndication& indication);
    // The network's SIP answer to the request of `requestId` came, and accepted it or not.
    void answered(uint32_t requestId, bool accepted);

    // The ends of a request, each with mLock held. What looks at the open requests sees a lapsed one as closed; what
    // changes them closes the lapsed ones first.
    // Closes the request if all that it waits for has come, or else sets when its wait for the next answer ends.
    void closeIfDoneLocked(OpenRequests::iterator open);
    void closeLocked(OpenRequests::iterator open);
    // Those that the modem had taken: its state is gone.
    void closeTakenByModemLocked();
    // All of them: the service has ended.
    void closeAllLocked();
    void closeLapsedLocked();
    // The request's wait ends `millis` from now, or never.
    void setDeadlineLocked(OpenRequests::iterator open, std::optional<int64_t> millis);
    bool lapsedLocked(const Open& open, int64_t now) const;
    // Takes this service's number back, once it holds nothing open under it.
    void releaseNumberLocked();

    static uint64_t newSerial();

    const uint64_t mSerial;
    mutable CallGate mHearing;
    mutable std::mutex mLock;  // guards the rest
    uint16_t mNumber = 0;      // in its request ids, which no other live service has; 0 when it has none
    uint16_t mLastSerial = 0;  // of the latest request's id
    OpenRequests mOpen;
    Deadlines mDeadlines;  // of the open requests that wait for something that ends
    // The requests that wait, while the service holds them.
    std::optional<std::vector<std::unique_ptr<RcsIpcRequest>>> mHeld;
    // Closes the lapsed requests on the sweep thread; ended before what it reads.
    Sweeper::Entry mSweep{[this] {
        const std::lock_guard lock(mLock);
        closeLapsedLocked();
    }};
};

}  // namespace uce
