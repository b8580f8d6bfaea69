// The base of the four capability services: their end of the exchange with one modem instance.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "modem/RcsIpcRequest.h"
#include "modem/RcsProxy.h"
#include "uce/NotifySteps.h"

namespace uce {

class AnswerBook;

// The one answer to a NOTIFY that a service would give.
struct NotifyAnswer {
    uint32_t transactionId = 0;
    SipCode code{};
};

// The modem's interface version that brought reason headers and the current form of the capability commands.
inline constexpr uint32_t kCurrentModemVersion = 5;

// For `RcsProxy::NotifyModemOptionsClientStatus`.
inline constexpr int kOptionsClientGone = 0;
inline constexpr int kOptionsClientPresent = 1;

// Any thread may call. The derived class registers with the proxy once it is complete, and unregisters first of all.
//
// Each request that a service sends has a request id that no other request of the process has had, and the modem's
// answers to it (the response, and the indications that carry its request id) are for that service alone: once that
// service has gone, for none. An answer under a request id that the module did not number, or whose sender the ledger
// has forgotten, is for every service of its instance, as if each were alone. A NOTIFY is left to the owner of the
// instance's services (uce/AnswerBook.h).
class ModemClient : public RcsRespIndListener {
public:
    eInstanceID2 instanceId() const { return mInstanceId; }

    // Whether this service sent the request of `requestId`.
    bool sent(uint32_t requestId) const;

    // What the network sends an instance, which the owner of the instance's services hands to each of them
    // (uce/AnswerBook.h). On the delivery thread. The answer that the service would give to a NOTIFY, or nothing when
    // it has no one to give the NOTIFY to.
    virtual std::optional<NotifyAnswer> readNotify(RcsIpcIndication& indication);
    // The modem interface version by which this service decodes what the modem sends it.
    virtual uint32_t decodingVersion() const = 0;
    // Tells the listeners of an incoming OPTIONS; false when there is none.
    virtual bool reportIncomingOptions(RcsIpcIndication& indication);
    // Answers an incoming OPTIONS that no listener has heard of.
    virtual void answerIncomingOptions(RcsIpcIndication& indication);

protected:
    // `tag` starts the log lines, and lives as long as the process. `answers` is that of the owner of the instance's
    // services; a service without one is alone.
    ModemClient(const char* tag, eInstanceID2 instance, RcsProxy& proxy, std::shared_ptr<AnswerBook> answers = nullptr);
    ~ModemClient() override;

    // Whether `indication` is one that the owner hands out (a NOTIFY, an incoming OPTIONS); a service that is alone
    // hands it to itself here.
    bool leftToOwner(RcsIpcIndication& indication);
    // Whether a client's answer to the incoming OPTIONS `transactionId` may go out: it is the first.
    bool claimOptionsAnswer(uint32_t transactionId) const;

    // Sends a request for this instance, which `encode` fills, under a request id of this service's own; while the
    // service holds its requests, keeps it for `sendHeldRequests`.
    template <typename Encode>
    void post(Encode encode) const {
        auto request = std::make_unique<RcsIpcRequest>();
        request->setInstanceId(static_cast<uint16_t>(mInstanceId));
        encode(*request);
        send(std::move(request));
    }

    // For a service that its client may ask before it listens to the modem: from now on its requests wait, so that
    // no answer comes while nobody hears it. Before anyone can ask.
    void holdRequests();
    // Sends the requests held, in the order in which they were asked for, and each later one at once. Once the
    // service listens.
    void sendHeldRequests();

    // Whether a message is for this service; if so, it is made ready to be decoded as `version`. Null is for nobody,
    // and so is an answer to another service's request.
    bool accept(RcsIpcResponse* response, uint32_t version) const;
    bool accept(RcsIpcIndication* indication, uint32_t version) const;

    // What a version response reports; nothing when it does not decode.
    static std::optional<uint32_t> decodeVersion(const RcsIpcResponse& response);

    const char* const mTag;
    const eInstanceID2 mInstanceId;
    RcsProxy& mProxy;
    const std::shared_ptr<AnswerBook> mAnswers;

private:
    static uint64_t newSerial();
    uint32_t numberRequest() const;
    void send(std::unique_ptr<RcsIpcRequest> request) const;
    // Whether `message` answers a request that another service sent.
    bool answersAnother(const RcsIpcMessage& message) const;

    const uint64_t mSerial;        // this service's number, which no other service of the process has had
    mutable std::mutex mHeldLock;  // guards mHeld
    // The requests that wait, while the service holds them.
    mutable std::optional<std::vector<std::unique_ptr<RcsIpcRequest>>> mHeld;
};

}  // namespace uce
