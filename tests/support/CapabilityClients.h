// Clients of the capability services, which write down each callback as its name and what it carried.
#pragma once

#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "aidl/rcsuceaidlservice/Options.h"
#include "aidl/rcsuceaidlservice/Presence.h"
#include "aidl/uceaidlservice/Root.h"
#include "support/RecordingListener.h"

namespace clients {

using Calls = std::vector<std::string>;
using ndk::ScopedAStatus;

// `name`, then numbers as they are and texts in brackets: "onEvent 7 [OK]".
template <typename... Values>
std::string line(const char* name, const Values&... values) {
    // The values are appended in the order given, each with a space before it, so the line for
    // name "onX" with 7 and the text "OK" is "onX 7 [OK]".
    std::ostringstream out;
    out << name;
    // Without values the fold below expands to nothing and `append` is never called, hence the
    // attribute.
    [[maybe_unused]] const auto append = [&out]<typename Value>(const Value& value) {
        if constexpr (std::is_enum_v<Value> || std::is_integral_v<Value>) {
            // The cast is needed for scoped enums, which have no stream operator, and for 8-bit
            // integers, which would print as characters. A bool comes out as 0 or 1.
            out << ' ' << static_cast<long long>(value);
        } else if constexpr (std::is_same_v<Value, std::vector<std::string>>) {
            // Each text gets its own brackets, and an empty list leaves no trace in the line,
            // unlike an empty text, which gives " []".
            for (const std::string& text : value) {
                out << " [" << text << ']';
            }
        } else {
            // Whatever ends up here must have a stream operator; a structure without one does not
            // compile.
            out << " [" << value << ']';
        }
    };
    (append(values), ...);
    return out.str();
}

class Root : public RecordingListener<uceaidlservice::BnUceListener> {
public:
    ScopedAStatus onStatusChange(const uceaidlservice::UceStatus& status, const std::string& iccId) override {
        return record(line("onStatusChange", status.status, iccId));
    }
};

// What the two per-SIM listeners share.
template <typename Bn>
class SimClient : public RecordingListener<Bn> {
public:
    // `this->` is needed because the base class depends on `Bn`, so an unqualified record() would
    // not be looked up there.
    ScopedAStatus onServiceAvailable(uceaidlservice::UceStatusCode status) override {
        return this->record(line("onServiceAvailable", status));
    }
    ScopedAStatus onServiceUnavailable(uceaidlservice::UceStatusCode status) override {
        return this->record(line("onServiceUnavailable", status));
    }

    // It stays -1 until then, which tells a test that no service was created yet. It is atomic so
    // that a callback on one thread can set it while a test reads it on another.
    std::atomic<int64_t> serviceHandle = -1;  // from the created callback
};

// Splits what a callback brings in two: the short values go into the recorded line, the capability
// information into an inbox of its own.
class SimOptions : public SimClient<uceaidlservice::BnOptionsListener> {
public:
    ScopedAStatus onCmdStatus(const uceaidlservice::OptionsCmdStatus& status) override {
        // Added before the line is recorded, so a test that has seen the line finds the
        // information already there. The other two callbacks that carry it keep the same order.
        capabilities.add(status.capInfo);
        return record(line("onCmdStatus", status.cmdId, status.status, status.userData));
    }
    ScopedAStatus onIncomingOptions(const std::string& uri, const uceaidlservice::OptionsCapabilityInfo& info,
                                    int32_t tId) override {
        capabilities.add(info);
        return record(line("onIncomingOptions", uri, tId));
    }
    ScopedAStatus onOptionsCreated(int64_t handle) override {
        // Stored before the line is recorded, so whoever waits for "onOptionsCreated" can read the
        // handle afterwards. The line itself does not show it.
        serviceHandle = handle;
        return record("onOptionsCreated");
    }
    ScopedAStatus onSipResponseReceived(const std::string& uri, const uceaidlservice::OptionsSipResponse& response,
                                        const uceaidlservice::OptionsCapabilityInfo& info) override {
        capabilities.add(info);
        // The numbers of the response come before its two texts, and the capabilities are absent
        // from the line.
        return record(line("onSipResponseReceived", uri, response.cmdId, response.requestId, response.sipResponseCode,
                           response.reasonPhrase, response.reasonHeader));
    }

    // Filled by onCmdStatus, onIncomingOptions and onSipResponseReceived alike; an entry does not
    // say which one it came from, so that must be told from the recorded lines.
    Inbox<uceaidlservice::OptionsCapabilityInfo> capabilities;
};

// Keeps no structures, unlike the options client: a test can check the number of tuples or
// resources that arrived, but not what they held.
class SimPresence : public SimClient<uceaidlservice::BnPresenceListener> {
public:
    ScopedAStatus onCmdStatus(const uceaidlservice::PresCmdStatus& status) override {
        return record(line("onCmdStatus", status.cmdId, status.status, status.userData, status.requestId));
    }
    ScopedAStatus onContactCapInfoReceived(const std::string& uri,
                                           const std::vector<uceaidlservice::PresTupleInfo>& tuples) override {
        // Two tuples for "sip:a" give "onContactCapInfoReceived [sip:a] 2".
        return record(line("onContactCapInfoReceived", uri, tuples.size()));
    }
    ScopedAStatus onListContactCapInfoReceived(const uceaidlservice::PresRlmiInfo& list,
                                               const std::vector<uceaidlservice::PresResInfo>& resources) override {
        return record(line("onListContactCapInfoReceived", list.uri, resources.size()));
    }
    ScopedAStatus onPresenceCreated(int64_t handle) override {
        // Set ahead of the line here too, so that the line announces a handle that is ready to
        // use.
        serviceHandle = handle;
        return record("onPresenceCreated");
    }
    ScopedAStatus onPublishTrigger(uceaidlservice::PresPublishTriggerType trigger) override {
        return record(line("onPublishTrigger", trigger));
    }
    ScopedAStatus onSipResponseReceived(const uceaidlservice::PresSipResponse& response) override {
        return record(line("onSipResponseReceived", response.cmdId, response.requestId, response.sipResponseCode,
                           response.reasonPhrase, response.reasonHeader));
    }
    // The bare name equals what line() would give without values.
    ScopedAStatus onUnpublishSent() override { return record("onUnpublishSent"); }
};

// What the two per-slot listeners share.
template <typename Bn>
class SlotClient : public RecordingListener<Bn> {
public:
    ScopedAStatus onCmdStatus(int64_t userData, rcsuceaidlservice::UceStatusCode status) override {
        // The caller's `userData` comes first here, while the per-SIM clients write it after the
        // command and its status. With 7 and a status of 0 the line is "onCmdStatus 7 0".
        return this->record(line("onCmdStatus", userData, status));
    }
    ScopedAStatus onServiceStatus(rcsuceaidlservice::ServiceStatus status) override {
        return this->record(line("onServiceStatus", status));
    }
};

class SlotOptions : public SlotClient<rcsuceaidlservice::BnOptionsListener> {
public:
    ScopedAStatus onIncomingOptions(const std::string& uri, const std::vector<std::string>& tags,
                                    int32_t tId) override {
        // The tags stand between the URI and the number: "sip:a" with tags "x" and "y" and 5 gives
        // "onIncomingOptions [sip:a] [x] [y] 5", and without tags "onIncomingOptions [sip:a] 5".
        return record(line("onIncomingOptions", uri, tags, tId));
    }
    ScopedAStatus onSipResponseReceived(int64_t userData, const rcsuceaidlservice::SipResponse& response,
                                        const std::vector<std::string>& tags) override {
        // The tags come last, after the two reason texts. An empty reason still writes its
        // brackets, so the first tag is always the third bracket.
        return record(
            line("onSipResponseReceived", userData, response.code, response.reasonPhrase, response.reasonHeader, tags));
    }
};

class SlotPresence : public SlotClient<rcsuceaidlservice::BnPresenceListener> {
public:
    ScopedAStatus onSubscriptionInfoReceived(int64_t userData, const rcsuceaidlservice::SubscriptionStatus& status,
                                             const std::vector<rcsuceaidlservice::SubscriptionInfo>& contacts,
                                             bool isList) override {
        // Only the number of contacts is kept, followed by `isList` as 0 or 1, so a list with two
        // contacts ends in "2 1".
        return record(line("onSubscriptionInfoReceived", userData, status.state, contacts.size(), isList));
    }
    // Takes a plain integer where the per-SIM client takes an enum; for equal values both give the
    // same line.
    ScopedAStatus onPublishTrigger(int32_t trigger) override { return record(line("onPublishTrigger", trigger)); }
    ScopedAStatus onRepublishResponse(int64_t userData, const rcsuceaidlservice::SipResponse& response) override {
        // Has the same fields as the SIP response below apart from `value`, so the name and the
        // missing last number tell the two apart.
        return record(
            line("onRepublishResponse", userData, response.code, response.reasonPhrase, response.reasonHeader));
    }
    ScopedAStatus onSipResponseReceived(int64_t userData, const rcsuceaidlservice::SipResponse& response,
                                        uint16_t value) override {
        // `value` is an unsigned 16-bit number and is written after the texts, so the line ends in
        // a number from 0 to 65535.
        return record(line("onSipResponseReceived", userData, response.code, response.reasonPhrase,
                           response.reasonHeader, value));
    }
    ScopedAStatus onUnpublishSent() override { return record("onUnpublishSent"); }
};

}  // namespace clients
