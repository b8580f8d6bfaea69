/*
 * Plays both directions of a capability exchange by OPTIONS: the client asks about a contact, then
 * answers an OPTIONS which that contact sends. scriptModem supplies the modem's side before the
 * service is opened, and Listener turns what comes back into transcript lines. playSlotOptions
 * drives the steps and waits for the expected callbacks by name, so the contact's own OPTIONS
 * comes only after the query has had its result.
 */
#include "host/OptionsClient.h"
#include "host/Scenes.h"
#include "modem/CapabilityMessages.h"

using namespace rcsuceaidlservice;

namespace {

constexpr const char* kContact = "sip:+15550100@example.com";
constexpr const char* kOwnTag = "+g.gsma.rcs.ipcall";
// Sent as the contact's capabilities both in the result of the query and in the incoming OPTIONS.
// The listener gets capabilities as tags, not as a mask.
constexpr uint32_t kVideoCallMask = 0x00080000;
constexpr uint16_t kSipOk = 200;
constexpr int64_t kQuery = 41;
constexpr int32_t kTransaction = 7;

// Puts a space between tags but none at the ends: {"a", "b"} gives "a b", and an empty list gives
// an empty text.
std::string joined(const std::vector<std::string>& tags) {
    std::string text;
    for (const std::string& tag : tags) {
        text.append(text.empty() ? "" : " ").append(tag);
    }
    return text;
}

class Listener final : public BnOptionsListener {
public:
    explicit Listener(Transcript& transcript) : mTranscript(transcript) {}

    ndk::ScopedAStatus onIncomingOptions(const std::string& uri, const std::vector<std::string>& tags,
                                         int32_t tId) override {
        return mTranscript.callback("onIncomingOptions", uri + ", " + joined(tags) + ", transaction " + number(tId));
    }
    ndk::ScopedAStatus onCmdStatus(int64_t userData, UceStatusCode status) override {
        // Each status other than kAccepted reads as refused.
        return mTranscript.callback("onCmdStatus", "query " + number(userData) + ", " +
                                                       (status == UceStatusCode::kAccepted ? "accepted" : "refused"));
    }
    ndk::ScopedAStatus onServiceStatus(ServiceStatus status) override {
        return mTranscript.callback("onServiceStatus",
                                    status == ServiceStatus::kAvailable ? "available" : "unavailable");
    }
    ndk::ScopedAStatus onSipResponseReceived(int64_t userData, const SipResponse& response,
                                             const std::vector<std::string>& tags) override {
        return mTranscript.callback("onSipResponseReceived", "query " + number(userData) + ", " +
                                                                 number(response.code) + " " + response.reasonPhrase +
                                                                 ", " + joined(tags));
    }

private:
    Transcript& mTranscript;
};

void scriptModem(const Stage& stage) {
    stage.modem.on(ClientCmdId::kRequestContactCdInfo, [stage](const RcsIpcMessage& request) {
        const std::string uri = request.record<ContactQueryCommand>()->uris.front();
        stage.transcript.modem("sends OPTIONS to " + uri);
        // The response only settles the request. The contact's answer follows as an indication
        // built from the same request, and the scene waits for a callback for each.
        stage.modem.send(responseTo(request));
        stage.modem.send(with(indicationFor(request, IndicationType::kCdStatusUpdate),
                              UCE_IND_CDSTATUSUPATE{uri, kSipOk, "OK", "", {kVideoCallMask}}));
    });
    // Takes the place of the plain success, so the modem only notes the answer and sends nothing
    // back. The scene accordingly waits for no callback after respondToIncomingOptions.
    stage.modem.on(ClientCmdId::kIncomingOptionResponse, [stage](const RcsIpcMessage& request) {
        const auto* answer = request.record<OptionsAnswerCommand>();
        stage.transcript.modem("answers transaction " + number(answer->transactionId) + " with " +
                               number(answer->sipCode));
    });
}

}  // namespace

void playSlotOptions(const Stage& stage) {
    Transcript& transcript = stage.transcript;
    transcript.heading("Capabilities by OPTIONS");
    scriptModem(stage);

    const auto listener = ndk::SharedRefBase::make<Listener>(transcript);
    transcript.call("createOptionsService(slot " + number(SimulatedModem::kSlot) + ")");
    const auto service = openOptionsService(SimulatedModem::kSlot, listener);
    transcript.require(service != nullptr, "the factory to hand out an options service");
    transcript.expect("onServiceStatus");

    transcript.call(std::string("getContactCapability(") + kContact + ", query " + number(kQuery) + ")");
    transcript.require(askContact(*service, kContact, kQuery), "the query to be accepted");
    transcript.expect("onCmdStatus");
    transcript.expect("onSipResponseReceived");

    transcript.modem(std::string("receives OPTIONS from ") + kContact);
    // No request is behind this one, so the indication is made from the slot and not with
    // indicationFor. kTransaction, 7, ties the client's answer to it.
    stage.modem.send(with(makeIndication(SimulatedModem::kSlot, IndicationType::kIncomingOptions),
                          UCE_IND_INCOMINGOPTIONS{kContact, kTransaction, {kVideoCallMask}}));
    transcript.expect("onIncomingOptions");
    transcript.call("respondToIncomingOptions(transaction " + number(kTransaction) + ", 200 OK, " + kOwnTag + ")");
    UceStatusCode status{};
    service->respondToIncomingOptions(kTransaction, {kSipOk, "OK"}, {kOwnTag}, 0, &status);
    transcript.require(status == UceStatusCode::kAccepted, "the answer to be accepted");
    // With no callback to wait for, this is what gives the modem time to note the answer before
    // the service is closed.
    stage.modem.waitUntilIdle();

    transcript.call("closeService()");
    service->closeService(&status);
}
