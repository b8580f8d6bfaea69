/*
 * Publishes one contact's capabilities and then asks for those of two others, through the presence
 * service of slot 1. A PresenceServer is set up on the stage before the service is created, and
 * PresenceClient writes the callbacks into the transcript. The scene waits for the callbacks of
 * one command before it gives the next.
 */
#include "aidl/factoryaidlservice.h"
#include "binder/BinderControl.h"
#include "host/PresenceServer.h"
#include "host/SampleNotify.h"
#include "host/Scenes.h"

using namespace rcsuceaidlservice;
using ndk::ScopedAStatus;

namespace {

class PresenceClient final : public BnPresenceListener {
public:
    explicit PresenceClient(Transcript& transcript) : mTranscript(transcript) {}

    ScopedAStatus onSubscriptionInfoReceived(int64_t userData, const SubscriptionStatus& /*status*/,
                                             const std::vector<SubscriptionInfo>& contacts, bool /*isList*/) override {
        std::string text = "userData " + number(userData);
        for (const SubscriptionInfo& contact : contacts) {
            // Shows the size and not the document: a contact X with 300 bytes adds "; X: 300 bytes
            // of PIDF". With no contacts the line holds just the userData.
            text += "; " + contact.presentityUri + ": " + number(contact.pidf.size()) + " bytes of PIDF";
        }
        return mTranscript.callback("onSubscriptionInfoReceived", text);
    }
    ScopedAStatus onCmdStatus(int64_t userData, UceStatusCode status) override {
        // Each status but kAccepted reads as refused.
        return mTranscript.callback("onCmdStatus", "userData " + number(userData) + ", " +
                                                       (status == UceStatusCode::kAccepted ? "accepted" : "refused"));
    }
    ScopedAStatus onPublishTrigger(int32_t trigger) override {
        return mTranscript.callback("onPublishTrigger", number(trigger));
    }
    ScopedAStatus onRepublishResponse(int64_t /*userData*/, const SipResponse& response) override {
        return mTranscript.callback("onRepublishResponse", number(response.code));
    }
    ScopedAStatus onServiceStatus(ServiceStatus status) override {
        return mTranscript.callback("onServiceStatus",
                                    status == ServiceStatus::kAvailable ? "available" : "unavailable");
    }
    ScopedAStatus onSipResponseReceived(int64_t userData, const SipResponse& response, uint16_t /*value*/) override {
        return mTranscript.callback("onSipResponseReceived", "userData " + number(userData) + ", " +
                                                                 number(response.code) + " " + response.reasonPhrase);
    }
    ScopedAStatus onUnpublishSent() override { return mTranscript.callback("onUnpublishSent"); }

private:
    Transcript& mTranscript;
};

// The callbacks print this value, 1 for the publication and 2 for the subscription, which tells
// their onCmdStatus lines apart.
enum UserData : int64_t { kPublication = 1, kSubscription };

}  // namespace

void playSlotPresence(const Stage& stage) {
    Transcript& transcript = stage.transcript;
    transcript.heading("Presence");
    // Made before the service, so that it is in place when the first request goes out.
    const PresenceServer server(stage);

    transcript.call("createPresenceService(slot 1)");
    factoryaidlservice::ResultStatus result{};
    std::shared_ptr<IPresenceService> presence;
    binder::findService<factoryaidlservice::IImsFactory>()->createPresenceService(
        SimulatedModem::kSlot, ndk::SharedRefBase::make<PresenceClient>(transcript), &result, &presence);
    transcript.require(presence != nullptr, "a presence service");
    transcript.expect("onServiceStatus");
    // This and onServiceStatus follow from the creation alone; `expect` lets them arrive in either
    // order.
    transcript.expect("onPublishTrigger");

    UceStatusCode status{};
    transcript.call("publishCapability(the PIDF document of " + sample::contactUri(0) + ")");
    presence->publishCapability(sample::contactPidf(sample::contactUri(0)), kPublication, &status);
    transcript.expect("onCmdStatus");
    transcript.expect("onSipResponseReceived");

    transcript.call("getContactCapability(" + sample::contactUri(1) + ", " + sample::contactUri(2) + ")");
    presence->getContactCapability({sample::contactUri(1), sample::contactUri(2)}, kSubscription, &status);
    // The publication's waits have claimed one onCmdStatus and one onSipResponseReceived, so these
    // two need further callbacks of the same names.
    transcript.expect("onCmdStatus");
    transcript.expect("onSipResponseReceived");
    transcript.expect("onSubscriptionInfoReceived");
    // Asked only after the contacts' data has reached the client.
    server.requireNotifyAccepted();

    transcript.call("closeService()");
    presence->closeService(&status);
}
