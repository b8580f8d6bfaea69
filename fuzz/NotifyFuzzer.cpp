// A whole NOTIFY, into both presence services. The input is a line each for the packing, the Content-Type and the
// Subscription-State, and then the body. The packings: "compress" has the body gzipped here, "gzip" only claims that
// it is, "overlong" announces a byte too many, "short" a byte too few, and anything else is plain.

#include <memory>

#include "fuzz/Fuzzing.h"
#include "host/SampleNotify.h"
#include "imsfactory/src/ImsFactoryImpl.h"
#include "imsframework/DaemonBaseImpl.h"
#include "imsframework/TextFields.h"
#include "modem/ModemControl.h"
#include "presenceservice/ImsPresenceManager.h"
#include "support/CapabilityClients.h"
#include "uce/PresenceServiceImpl.h"

namespace {

using ndk::SharedRefBase;

constexpr eInstanceID2 kSlot = 1;
constexpr size_t kMaxBodyLength = 60000;  // leaves room for gzip's own bytes

struct Services {
    Services() {
        ImsCreatableImpl::mImsFactoryImpl = factory.get();
        auto* manager = new ImsPresenceManager("createPresenceService", &loop, modem.proxy());
        perSlot = std::static_pointer_cast<ImsPresenceServiceImpl>(manager->createInstance({slotClient, kSlot}));
        perSim = SharedRefBase::make<PresenceServiceImpl>(kSlot, modem.proxy(), &loop);
        perSim->addListener(0, simClient, 0, static_cast<int>(uce::ListenerOrigin::kAdded));
    }

    ModemControl modem;
    DaemonBaseImpl loop;
    std::shared_ptr<ImsFactoryImpl> factory = ImsFactoryImpl::getImsFacoryServiceInstance();
    std::shared_ptr<clients::SimPresence> simClient = SharedRefBase::make<clients::SimPresence>();
    std::shared_ptr<clients::SlotPresence> slotClient = SharedRefBase::make<clients::SlotPresence>();
    std::shared_ptr<PresenceServiceImpl> perSim;
    std::shared_ptr<ImsPresenceServiceImpl> perSlot;
};

UCE_IND_NOTIFYMSGRECEIVED notifyOf(std::string_view input) {
    const std::string_view packing = takeField(input, '\n');
    const std::string_view type = takeField(input, '\n');
    const std::string_view state = takeField(input, '\n');
    const std::string_view body = input.substr(0, kMaxBodyLength);

    auto notify = packing == "compress" ? sample::gzipNotify(type, body) : sample::plainNotify(type, body);
    notify.isGzip |= packing == "gzip" ? 1 : 0;
    notify.bodyLength += packing == "overlong" ? 1 : 0;
    notify.bodyLength -= packing == "short" && notify.bodyLength != 0 ? 1 : 0;
    notify.subscriptionState = state;
    return notify;
}

}  // namespace

void fuzz(std::string_view input) {
    static auto* const services = new Services;
    auto indication = with(makeIndication(kSlot, IndicationType::kNotify), notifyOf(input));

    const auto deliver = [&](RcsRespIndListener& service, Inbox<std::string>& callbacks) {
        service.NotifyIpcIndication(&indication);
        const auto answers = services->modem.takeRequests();
        require(answers.size() == 1 && sample::answerCode(answers[0]) != 0, "a NOTIFY gets exactly one answer");
        constexpr uint16_t kOk = 200;
        require(callbacks.take().empty() != (sample::answerCode(answers[0]) == kOk),
                "a NOTIFY is accepted exactly when it is delivered");
    };
    deliver(*services->perSim, services->simClient->calls);
    deliver(*services->perSlot, services->slotClient->calls);
}
