// Clients of the SIP transport service and of its connections. Enums are recorded as numbers.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <string>
#include <vector>

#include "aidl/rcssipaidlservice/Transport.h"
#include "support/RecordingListener.h"

namespace sipclients {

template <typename Value>
std::string word(Value value) {
    return " " + std::to_string(static_cast<int>(value));
}

// A user id of its own for each client, from far above the test process's own.
inline uid_t newClientUid() {
    static std::atomic<uid_t> next = 100000;
    return next++;
}

}  // namespace sipclients

// A client of its own, unless the test says otherwise: its service is made under `uid` (`binder::CallingUid`).
class SipTransportClient final : public RecordingListener<rcssipaidlservice::BnSipTransportListener> {
public:
    const uid_t uid = sipclients::newClientUid();

    ndk::ScopedAStatus onStatusChange(rcssipaidlservice::ServiceStatus status) override {
        return record("status" + sipclients::word(status));
    }

    ndk::ScopedAStatus onCommandStatus(rcssipaidlservice::SipTransportStatusCode status, int32_t userData) override {
        return record("command" + sipclients::word(status) + sipclients::word(userData));
    }

    ndk::ScopedAStatus onConfigurationChange(const rcssipaidlservice::ConfigData& config) override {
        return record("config" + summary(config.userConfig) + summary(config.deviceConfig));
    }

private:
    // " [length first pair]"
    static std::string summary(const std::vector<rcssipaidlservice::KeyValuePairStringType>& list) {
        const std::string first = list.empty() ? "" : sipclients::word(list.front().key) + "=" + list.front().value;
        return " [" + std::to_string(list.size()) + first + "]";
    }
};

class SipConnectionClient final : public RecordingListener<rcssipaidlservice::BnSipConnectionListener> {
public:
    ndk::ScopedAStatus onConnectionCreated(rcssipaidlservice::SipTransportStatusCode status,
                                           const std::vector<rcssipaidlservice::FeatureTagData>& tags) override {
        std::string call = "created" + sipclients::word(status);
        for (const auto& [featureTag, reason] : tags) {
            call += " {" + featureTag + sipclients::word(reason) + "}";
        }
        return record(call);
    }

    ndk::ScopedAStatus onDestroyed(int32_t status, rcssipaidlservice::ReasonCode reason) override {
        return record("destroyed" + sipclients::word(status) + sipclients::word(reason));
    }

    ndk::ScopedAStatus handleIncomingMessage(const std::vector<uint8_t>& message) override {
        return record("message " + std::string(message.begin(), message.end()));
    }

    ndk::ScopedAStatus onCommandStatus(rcssipaidlservice::SipTransportStatusCode status, int32_t userData) override {
        return record("command" + sipclients::word(status) + sipclients::word(userData));
    }

    // "event N", then the fields that are not empty or 0.
    ndk::ScopedAStatus onConnectionEvent(const rcssipaidlservice::EventData& event) override {
        std::string call = "event" + sipclients::word(event.event);
        call += event.registeredFeatureTags.empty() ? "" : " " + event.registeredFeatureTags;
        call += event.cause.empty() ? "" : " " + event.cause;
        call += event.rat == rcssipaidlservice::RatType::kNone ? "" : " rat" + sipclients::word(event.rat);
        call += event.sipCode == 0 ? "" : sipclients::word(event.sipCode);
        call += event.reasonPhrase.empty() ? "" : " " + event.reasonPhrase;
        for (const std::string& uri : event.associatedUris) {
            call += " " + uri;
        }
        return record(call);
    }
};
