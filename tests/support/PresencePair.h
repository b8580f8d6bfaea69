// A per-SIM and a per-slot presence service on one modem instance, each with a client, for programs that send them
// NOTIFYs directly: the fuzzer and the benchmark. One per process; one thread at a time.
#pragma once

#include <memory>
#include <utility>

#include "imsfactory/src/ImsFactoryImpl.h"
#include "imsframework/DaemonBaseImpl.h"
#include "modem/ModemControl.h"
#include "presenceservice/ImsPresenceManager.h"
#include "support/CapabilityClients.h"
#include "uce/AnswerBook.h"
#include "uce/PresenceServiceImpl.h"

struct PresencePair {
    static constexpr eInstanceID2 kSlot = 1;

    explicit PresencePair(
        std::shared_ptr<clients::SimPresence> simListener = ndk::SharedRefBase::make<clients::SimPresence>(),
        std::shared_ptr<clients::SlotPresence> slotListener = ndk::SharedRefBase::make<clients::SlotPresence>())
        : simClient(std::move(simListener)), slotClient(std::move(slotListener)) {
        ImsCreatableImpl::mImsFactoryImpl = factory.get();
        auto* manager = new ImsPresenceManager("createPresenceService", &loop, modem.proxy());  // the factory owns it
        perSlot = std::static_pointer_cast<ImsPresenceServiceImpl>(manager->createInstance({slotClient, kSlot}));
        perSim = ndk::SharedRefBase::make<PresenceServiceImpl>(kSlot, modem.proxy(), &loop);
        perSim->addListener(0, simClient, 0, static_cast<int>(uce::ListenerOrigin::kAdded));
    }

    // Hands `indication` to `service` as the owner of an instance's services does, which answers it.
    void deliver(const std::shared_ptr<uce::ModemClient>& service, RcsIpcIndication& indication) {
        answers.route(indication, {service});
    }

    ModemControl modem;
    uce::AnswerBook answers{modem.proxy()};
    DaemonBaseImpl loop;
    std::shared_ptr<ImsFactoryImpl> factory = ImsFactoryImpl::getImsFacoryServiceInstance();
    std::shared_ptr<clients::SimPresence> simClient;
    std::shared_ptr<clients::SlotPresence> slotClient;
    std::shared_ptr<PresenceServiceImpl> perSim;
    std::shared_ptr<ImsPresenceServiceImpl> perSlot;
};
