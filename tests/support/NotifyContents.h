// What the NOTIFY callbacks of the presence listeners carry, whole, as text: for comparing two runs of the same
// NOTIFYs. Each text is written with its length, so that no two different calls read alike.
#pragma once

#include <atomic>
#include <sstream>
#include <string>
#include <vector>

#include "host/SampleNotify.h"
#include "support/CapabilityClients.h"
#include "support/PresencePair.h"

namespace clients {

class Contents {
public:
    template <typename... Values>
    explicit Contents(const char* call, const Values&... values) {
        mOut << call;
        (add(values), ...);
    }

    std::string str() const { return mOut.str(); }

    void add(const std::string& text) { mOut << ' ' << text.size() << ':' << text; }
    void add(const uceaidlservice::PresTupleInfo& tuple) {
        add(tuple.featureTag);
        add(tuple.contactUri);
        add(tuple.timestamp);
        add(tuple.version);
    }
    void add(const uceaidlservice::PresRlmiInfo& list) {
        add(list.uri);
        addNumbers(list.version, list.fullState, list.requestId, list.subscriptionState, list.expires);
        add(list.name);
        add(list.terminatedReason);
    }
    void add(const uceaidlservice::PresResInfo& contact) {
        add(contact.resourceUri);
        add(contact.name);
        addNumbers(contact.instanceState);
        add(contact.instanceId);
        add(contact.reason);
        add(contact.presentityUri);
        add(contact.tuples);
    }
    void add(const rcsuceaidlservice::SubscriptionStatus& status) {
        addNumbers(status.state, status.value);
        add(status.terminationReason);
    }
    void add(const rcsuceaidlservice::SubscriptionInfo& contact) {
        add(contact.pidf);
        add(contact.presentityUri);
        add(contact.status);
    }
    template <typename Record>
    void add(const std::vector<Record>& records) {
        mOut << " [" << records.size();
        for (const Record& record : records) {
            add(record);
        }
        mOut << ']';
    }

    template <typename... Numbers>
    void addNumbers(const Numbers&... numbers) {
        ((mOut << ' ' << static_cast<long long>(numbers)), ...);
    }

private:
    std::ostringstream mOut;
};

// Presence clients that also write down, whole, what each NOTIFY brings them, in `contents`.
class SimPresenceContents final : public SimPresence {
public:
    ScopedAStatus onContactCapInfoReceived(const std::string& uri,
                                           const std::vector<uceaidlservice::PresTupleInfo>& tuples) override {
        contents.add(Contents("onContactCapInfoReceived", uri, tuples).str());
        return SimPresence::onContactCapInfoReceived(uri, tuples);
    }
    ScopedAStatus onListContactCapInfoReceived(const uceaidlservice::PresRlmiInfo& list,
                                               const std::vector<uceaidlservice::PresResInfo>& resources) override {
        contents.add(Contents("onListContactCapInfoReceived", list, resources).str());
        return SimPresence::onListContactCapInfoReceived(list, resources);
    }

    Inbox<std::string> contents;
};

class SlotPresenceContents final : public SlotPresence {
public:
    ScopedAStatus onSubscriptionInfoReceived(int64_t userData, const rcsuceaidlservice::SubscriptionStatus& status,
                                             const std::vector<rcsuceaidlservice::SubscriptionInfo>& contacts,
                                             bool isList) override {
        Contents call("onSubscriptionInfoReceived", status, contacts);
        call.addNumbers(userData, isList);
        contents.add(call.str());
        return SlotPresence::onSubscriptionInfoReceived(userData, status, contacts, isList);
    }

    Inbox<std::string> contents;
};

// A `PresencePair` whose clients write down whole what each NOTIFY brings them. One at a time in a process.
struct RecordedPresence {
    struct Outcome {
        std::vector<uint16_t> answers;  // the SIP code of each
        bool delivered = false;
        std::string contents;  // of each call, a line
    };

    // Hands `notify` to `service`, one of the pair's, as the owner of an instance's services does, under a
    // transaction of its own.
    Outcome deliver(const std::shared_ptr<uce::ModemClient>& service, UCE_IND_NOTIFYMSGRECEIVED notify) {
        static std::atomic<uint32_t> transactions = 0;
        notify.transactionId = ++transactions;
        auto indication = with(makeIndication(PresencePair::kSlot, IndicationType::kNotify), std::move(notify));
        pair.deliver(service, indication);
        Outcome outcome;
        for (const RcsIpcMessage& request : pair.modem.takeRequests()) {
            outcome.answers.push_back(sample::answerCode(request));
        }
        const bool toSim = !pair.simClient->calls.take().empty();
        const bool toSlot = !pair.slotClient->calls.take().empty();
        outcome.delivered = toSim || toSlot;
        for (Inbox<std::string>* contents : {&simClient->contents, &slotClient->contents}) {
            for (const std::string& call : contents->take()) {
                outcome.contents += call + '\n';
            }
        }
        return outcome;
    }

    const std::shared_ptr<SimPresenceContents> simClient = ndk::SharedRefBase::make<SimPresenceContents>();
    const std::shared_ptr<SlotPresenceContents> slotClient = ndk::SharedRefBase::make<SlotPresenceContents>();
    PresencePair pair{simClient, slotClient};
};

}  // namespace clients
