#pragma once

#include <string>
#include <vector>

#include "host/SampleNotify.h"
#include "presenceservice/ImsPresenceManager.h"
#include "support/CapabilityClients.h"
#include "support/ServiceFixture.h"
#include "uce/PresenceServiceImpl.h"

// Keeps what NOTIFYs bring to a per-SIM client, whole.
class SimClient final : public clients::SimPresence {
public:
    struct Delivery {
        bool isList;
        uceaidlservice::PresRlmiInfo list;
        std::vector<uceaidlservice::PresResInfo> contacts;
    };

    Inbox<Delivery> deliveries;

    ndk::ScopedAStatus onContactCapInfoReceived(const std::string& uri,
                                                const std::vector<uceaidlservice::PresTupleInfo>& tuples) override {
        deliveries.add({false, {}, {{.presentityUri = uri, .tuples = tuples}}});
        return ndk::ScopedAStatus::ok();
    }
    ndk::ScopedAStatus onListContactCapInfoReceived(
        const uceaidlservice::PresRlmiInfo& list, const std::vector<uceaidlservice::PresResInfo>& resources) override {
        deliveries.add({true, list, resources});
        return ndk::ScopedAStatus::ok();
    }
};

// The same for a per-slot client.
class SlotClient final : public clients::SlotPresence {
public:
    struct Delivery {
        bool isList;
        int64_t userData;
        rcsuceaidlservice::SubscriptionStatus status;
        std::vector<rcsuceaidlservice::SubscriptionInfo> contacts;
    };

    Inbox<Delivery> deliveries;

    ndk::ScopedAStatus onSubscriptionInfoReceived(int64_t userData, const rcsuceaidlservice::SubscriptionStatus& status,
                                                  const std::vector<rcsuceaidlservice::SubscriptionInfo>& contacts,
                                                  bool isList) override {
        deliveries.add({isList, userData, status, contacts});
        return ndk::ScopedAStatus::ok();
    }
};

// A presence service of each kind, each with a client and a modem instance of its own: the SIM's lies beyond the
// slots, where the slot manager answers no NOTIFY.
class NotifyFixture : public ServiceFixture {
public:
    static constexpr eInstanceID2 kSim = 3;
    static constexpr eInstanceID2 kSlot = 2;
    static constexpr uint32_t kRequestId = 77;

    NotifyFixture() {
        uceaidlservice::UceStatus status;
        simService->addListener(0, simClient, 1, &status);
        new ImsPresenceManager("createPresenceService", &loop, modem.proxy());  // the factory owns it
        factoryaidlservice::ResultStatus result{};
        factory->createPresenceService(kSlot, slotClient, &result, &slotService);
        loop.drain();
    }

    static RcsIpcIndication indication(eInstanceID2 instance, const UCE_IND_NOTIFYMSGRECEIVED& notify) {
        RcsIpcIndication message = with(makeIndication(instance, IndicationType::kNotify), notify);
        message.setRequestId(kRequestId);
        return message;
    }

    // The SIP code of the one answer that the service of `instance` gives.
    int answer(eInstanceID2 instance, const UCE_IND_NOTIFYMSGRECEIVED& notify) {
        modem.deliver(indication(instance, notify));
        const std::vector<RcsIpcMessage> requests = modem.takeRequests();
        EXPECT_EQ(requests.size(), 1U);
        return requests.empty() ? 0 : sample::answerCode(requests.front());
    }

    void expectBothAccept(const UCE_IND_NOTIFYMSGRECEIVED& notify) {
        EXPECT_EQ(answer(kSim, notify), 200);
        EXPECT_EQ(answer(kSlot, notify), 200);
    }

    const std::shared_ptr<SimClient> simClient = ndk::SharedRefBase::make<SimClient>();
    const std::shared_ptr<SlotClient> slotClient = ndk::SharedRefBase::make<SlotClient>();
    const std::shared_ptr<PresenceServiceImpl> simService =
        ndk::SharedRefBase::make<PresenceServiceImpl>(kSim, modem.proxy(), &loop);
    std::shared_ptr<rcsuceaidlservice::IPresenceService> slotService;
};

inline UCE_IND_NOTIFYMSGRECEIVED listNotify(const std::vector<sample::Part>& parts) {
    return sample::gzipNotify(sample::kListType, sample::multipart(parts));
}
