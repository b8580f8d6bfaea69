// The listeners of the per-SIM capability services. They write each callback into a transcript that outlives them.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "aidl/uceaidlservice/Root.h"
#include "host/Transcript.h"

namespace uceclient {

using namespace uceaidlservice;
using ndk::ScopedAStatus;

// Hears about the capability service as a whole. Each status but kServiceUp reads as down: for the
// SIM "8901" the line says "8901 is down".
class RootClient final : public BnUceListener {
public:
    explicit RootClient(Transcript& transcript) : mTranscript(transcript) {}

    ScopedAStatus onStatusChange(const UceStatus& status, const std::string& iccId) override {
        return mTranscript.callback("onStatusChange",
                                    iccId + (status.status == UceStatusCode::kServiceUp ? " is up" : " is down"));
    }

private:
    Transcript& mTranscript;
};

// What the listeners of both services have in common.
template <typename Bn>
class ServiceClient : public Bn {
public:
    explicit ServiceClient(Transcript& transcript) : mTranscript(transcript) {}

    // Known once the service has said that it is created.
    int64_t serviceHandle() const { return mServiceHandle; }

    // The status is left out of the line: the name of the callback is what the scenes wait for.
    ScopedAStatus onServiceAvailable(UceStatusCode /*status*/) override {
        return mTranscript.callback("onServiceAvailable");
    }
    ScopedAStatus onServiceUnavailable(UceStatusCode /*status*/) override {
        return mTranscript.callback("onServiceUnavailable");
    }

protected:
    // `callback` is the derived class's own event name, as the two services announce their
    // creation under different names.
    ScopedAStatus created(std::string_view callback, int64_t serviceHandle) {
        // Stored before the callback is announced. The scene reads serviceHandle() as soon as its
        // `expect` returns, and in the reverse order it could still get 0.
        mServiceHandle = serviceHandle;
        return mTranscript.callback(callback, "handle " + number(serviceHandle));
    }
    // Takes the bare values because each service has its own command status type. For userData 2
    // and a status of 0 it prints "userData 2, status 0".
    ScopedAStatus commandDone(int64_t userData, UceStatusCode status) {
        return mTranscript.callback("onCmdStatus", "userData " + number(userData) + ", status " + number(status));
    }

    Transcript& mTranscript;

private:
    // Atomic, since the callback may set it on a different thread from the one on which the scene
    // reads it. It is 0 until `created` has run.
    std::atomic<int64_t> mServiceHandle = 0;
};

// Creation and command status go through the base class, which keeps the handle; the other events
// go straight to the transcript.
class PresenceClient final : public ServiceClient<BnPresenceListener> {
public:
    using ServiceClient::ServiceClient;

    ScopedAStatus onPresenceCreated(int64_t handle) override { return created("onPresenceCreated", handle); }
    ScopedAStatus onCmdStatus(const PresCmdStatus& cmd) override { return commandDone(cmd.userData, cmd.status); }
    ScopedAStatus onContactCapInfoReceived(const std::string& uri, const std::vector<PresTupleInfo>& tuples) override {
        return mTranscript.callback("onContactCapInfoReceived", describe(uri, tuples));
    }
    ScopedAStatus onListContactCapInfoReceived(const PresRlmiInfo& list,
                                               const std::vector<PresResInfo>& resources) override {
        std::string text = list.name;
        // A list named "friends" with contacts a and b, of one and no tuples, gives "friends; a: 1
        // services; b: 0 services".
        for (const PresResInfo& resource : resources) {
            text += "; " + describe(resource.presentityUri, resource.tuples);
        }
        return mTranscript.callback("onListContactCapInfoReceived", text);
    }
    ScopedAStatus onPublishTrigger(PresPublishTriggerType trigger) override {
        return mTranscript.callback("onPublishTrigger", number(trigger));
    }
    ScopedAStatus onSipResponseReceived(const PresSipResponse& response) override {
        return mTranscript.callback("onSipResponseReceived",
                                    number(response.sipResponseCode) + " " + response.reasonPhrase);
    }
    ScopedAStatus onUnpublishSent() override { return mTranscript.callback("onUnpublishSent"); }

private:
    // Counts the tuples instead of listing them. Both the single and the list result use it, so a
    // contact looks the same in either line.
    static std::string describe(const std::string& uri, const std::vector<PresTupleInfo>& tuples) {
        return uri + ": " + number(tuples.size()) + " services";
    }
};

class OptionsClient final : public ServiceClient<BnOptionsListener> {
public:
    using ServiceClient::ServiceClient;

    ScopedAStatus onOptionsCreated(int64_t handle) override { return created("onOptionsCreated", handle); }
    ScopedAStatus onCmdStatus(const OptionsCmdStatus& cmd) override { return commandDone(cmd.userData, cmd.status); }
    ScopedAStatus onIncomingOptions(const std::string& uri, const OptionsCapabilityInfo& /*info*/,
                                    int32_t /*tId*/) override {
        return mTranscript.callback("onIncomingOptions", uri);
    }
    ScopedAStatus onSipResponseReceived(const std::string& uri, const OptionsSipResponse& response,
                                        const OptionsCapabilityInfo& info) override {
        std::string text = uri + ", " + number(response.sipResponseCode) + " " + response.reasonPhrase;
        // Adds the tag of each feature, so the line of a contact without features ends after the
        // reason phrase.
        for (const FeatureDesc& feature : info.capInfo.features) {
            text += ", " + feature.featureTag;
        }
        return mTranscript.callback("onSipResponseReceived", text);
    }
};

}  // namespace uceclient
