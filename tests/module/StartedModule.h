// The module started in this process, and what the tests of its clients do with it through the modem.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "aidl/connectionaidlservice.h"
#include "aidl/factoryaidlservice.h"
#include "binder/BinderControl.h"
#include "host/HostDaemon.h"
#include "host/SampleNotify.h"
#include "imsframework/ModemValues.h"
#include "modem/CapabilityMessages.h"
#include "modem/Connections.h"
#include "modem/ModemControl.h"
#include "support/SessionClient.h"

namespace scene {

using Calls = std::vector<std::string>;
using Notices = std::vector<ModemControl::OptionsClientNotice>;
using factoryaidlservice::IImsFactory;
using ndk::SharedRefBase;

constexpr const char* kIccId = "sim1";
constexpr eInstanceID2 kInstance = 1;

template <typename Client>
std::shared_ptr<Client> make() {
    return SharedRefBase::make<Client>();
}

inline HostDaemon* startedDaemon = nullptr;  // one per process

// The module, started in this process, with one SIM in slot 1.
inline ModemControl& startModule(bool singleReg) {
    startedDaemon = HostDaemon::start(singleReg);
    EXPECT_NE(startedDaemon, nullptr);
    startedDaemon->modem().insertSim(kInstance, kIccId);
    return startedDaemon->modem();
}

// The requests of one kind since the last look; the others are dropped.
inline std::vector<RcsIpcMessage> takeRequests(ModemControl& modem, ClientCmdId id) {
    modem.waitUntilIdle();
    std::vector<RcsIpcMessage> taken;
    for (RcsIpcMessage& request : modem.takeRequests()) {
        if (request.getClientCmdId() == id) {
            taken.push_back(std::move(request));
        }
    }
    return taken;
}

// Until every event posted so far has run on the module's main thread.
inline void settle(ModemControl& modem) {
    modem.waitUntilIdle();
    startedDaemon->waitForMainLoop();
}

// A listener with a user id of its own makes the call from that client.
template <typename Listener>
void callAs(std::optional<binder::CallingUid>& caller, const Listener& listener) {
    if constexpr (requires { listener->uid; }) {
        caller.emplace(listener->uid);
    }
}

template <typename Service, typename Create, typename... Listener>
std::shared_ptr<Service> fromFactory(Create create, int slot, const Listener&... listener) {
    factoryaidlservice::ResultStatus result{};
    std::shared_ptr<Service> service;
    std::optional<binder::CallingUid> caller;
    (callAs(caller, listener), ...);
    std::invoke(create, binder::findService<IImsFactory>(), slot, listener..., &result, &service);
    EXPECT_NE(service, nullptr);
    return service;
}

// A subscriber of the session service of slot 1.
inline std::shared_ptr<SessionClient> subscribeToSessions(ModemControl& modem) {
    const auto subscriber = make<SessionClient>();
    connectionaidlservice::StatusCode subscribed{};
    fromFactory<connectionaidlservice::IConnectionService>(&IImsFactory::createConnectionService, kInstance)
        ->subscribeForSessionUpdate(subscriber, &subscribed);
    settle(modem);
    return subscriber;
}

// A list NOTIFY with one contact, whose PIDF document names `entity`.
inline RcsIpcIndication listNotify(uint32_t transactionId) {
    auto notify = sample::gzipNotify(sample::kListType,
                                     sample::multipart({sample::rlmiPart(sample::rlmi(sample::resource("tel:+1", "a"))),
                                                        sample::pidfPart("a", sample::pidf("tel:+1", ""))}));
    notify.transactionId = transactionId;
    return with(makeIndication(kInstance, IndicationType::kNotify), std::move(notify));
}

inline std::vector<uint32_t> answeredTransactions(ModemControl& modem) {
    std::vector<uint32_t> transactions;
    for (const RcsIpcMessage& answer : takeRequests(modem, ClientCmdId::kNotifyAnswer)) {
        uint32_t transaction = 0;
        std::memcpy(&transaction, answer.getBufferData().data(), sizeof transaction);
        transactions.push_back(transaction);
    }
    return transactions;
}

inline void sendIncomingOptions(ModemControl& modem, uint32_t transactionId) {
    modem.deliver(with(makeIndication(kInstance, IndicationType::kIncomingOptions),
                       UCE_IND_INCOMINGOPTIONS{"sip:bob@example.com", transactionId}));
}

// A SIP message that the modem brings in on the connection of `modemHandle`.
inline void sendIncomingMessage(ModemControl& modem, uint64_t modemHandle) {
    modem.deliver(with(makeIndication(kInstance, IndicationType::kIncomingMessage, static_cast<int64_t>(modemHandle)),
                       CM_INCOMING_MESSAGE{{'x'}, "", 0}));
}

}  // namespace scene
