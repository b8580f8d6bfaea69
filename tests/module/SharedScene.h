// Clients that share the capability services of one SIM or one slot, through the started module's binder
// interfaces, each in a process of its own.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "aidl/uceaidlservice/Root.h"
#include "binder/BinderControl.h"
#include "imsframework/DaemonBase.h"
#include "module/StartedModule.h"
#include "support/CapabilityClients.h"

namespace scene {

inline constexpr const char* kBob = "sip:bob@example.com";
inline constexpr int64_t kUserData = 5;  // every client's
inline constexpr uint32_t kTransaction = 258;

// What a contact's capabilities NOTIFY brings each kind of client.
inline constexpr const char* kSimDelivery = "onListContactCapInfoReceived [sip:friends@example.com] 1";
inline constexpr const char* kSlotDelivery = "onSubscriptionInfoReceived 0 0 1 1";

// Keeps the module's main loop busy from construction until destruction, so that whatever a close leaves to the
// loop waits. The loop is held once the constructor returns, and has let go of the hold once the destructor returns.
class MainLoopHold final : public ImsEventBase {
public:
    explicit MainLoopHold(ModemControl& modem) : ImsEventBase(&modem.waitForModuleLoop()) {
        mLoop->postToQueue(this, std::make_shared<ImsEvent>("hold"));
        std::unique_lock lock(mMutex);
        mChanged.wait(lock, [&] { return mStage == Stage::kHeld; });
    }
    ~MainLoopHold() override {
        std::unique_lock lock(mMutex);
        mStage = Stage::kReleased;
        mChanged.notify_all();
        mChanged.wait(lock, [&] { return mStage == Stage::kLeft; });
    }

    void handleEvent(std::shared_ptr<ImsEvent> /*event*/) override {
        std::unique_lock lock(mMutex);
        mStage = Stage::kHeld;
        mChanged.notify_all();
        mChanged.wait(lock, [&] { return mStage == Stage::kReleased; });
        mStage = Stage::kLeft;
        mChanged.notify_all();
    }

private:
    enum class Stage { kPosted, kHeld, kReleased, kLeft };

    std::mutex mMutex;  // guards mStage
    std::condition_variable mChanged;
    Stage mStage = Stage::kPosted;
};

// What the two listeners of a client heard since the last look, the presence listener's first.
template <typename Presence, typename Options>
Calls heardBy(Presence& presence, Options& options) {
    Calls calls = presence.calls.take();
    for (std::string& call : options.calls.take()) {
        calls.push_back(std::move(call));
    }
    return calls;
}

// The answers that the modem was asked to give to incoming OPTIONS, by transaction id and code.
inline std::vector<std::pair<uint32_t, uint16_t>> optionsAnswers(ModemControl& modem) {
    std::vector<std::pair<uint32_t, uint16_t>> answers;
    for (const RcsIpcMessage& answer : takeRequests(modem, ClientCmdId::kIncomingOptionResponse)) {
        const auto* record = answer.record<OptionsAnswerCommand>();
        answers.emplace_back(record->transactionId, record->sipCode);
    }
    return answers;
}

// One client of the SIM's services, in a process of its own: its root listener and the listeners of its presence
// and options services.
struct SimClient {
    SimClient(uceaidlservice::IUceService& root, int64_t handle) : clientHandle(handle) {
        uceaidlservice::UceStatus status;
        root.addUceListener(rootListener, &status);
        root.createPresenceService(presence, clientHandle, kIccId, &status);
        root.createOptionsService(options, clientHandle, kIccId, &status);
        startedDaemon->waitForMainLoop();
        root.getPresenceService(presence->serviceHandle, &presenceService);
        root.getOptionsService(options->serviceHandle, &optionsService);
        EXPECT_NE(presenceService, nullptr);
        EXPECT_NE(optionsService, nullptr);
        heard();
    }

    // Everything that its service listeners heard since the last look.
    Calls heard() { return heardBy(*presence, *options); }

    // Each of these sends one request.
    void queryContact(const std::string& uri, int64_t userData) const {
        uceaidlservice::UceStatus status;
        optionsService->getContactCapability(0, uri, userData, &status);
    }
    void subscribe(const std::string& uri, int64_t userData) const {
        uceaidlservice::UceStatus status;
        presenceService->getContactCapability(0, uri, userData, &status);
    }
    // One of no consequence.
    void askOwnCapabilities(int64_t userData) const {
        uceaidlservice::UceStatus status;
        optionsService->getCapabilityInfo(0, userData, &status);
    }

    // Whether the answer may go out.
    bool answerOptions(int32_t transaction) const {
        uceaidlservice::UceStatus status;
        optionsService->responseIncomingOptions(0, transaction, 200, "OK", "", {}, 0, &status);
        return status.status == uceaidlservice::UceStatusCode::kSuccess;
    }

    // Destroys its services through the root, and goes on holding them.
    void leave(uceaidlservice::IUceService& root) const {
        root.destroyPresenceService(presence->serviceHandle);
        root.destroyOptionsService(options->serviceHandle);
    }

    void die() {
        for (ndk::ICInterface* binder :
             std::initializer_list<ndk::ICInterface*>{rootListener.get(), presence.get(), options.get()}) {
            binder::kill(*binder);
        }
        binder::waitForDeathNotices();
    }

    const int64_t clientHandle;
    const std::shared_ptr<clients::Root> rootListener = make<clients::Root>();
    const std::shared_ptr<clients::SimPresence> presence = make<clients::SimPresence>();
    const std::shared_ptr<clients::SimOptions> options = make<clients::SimOptions>();
    std::shared_ptr<uceaidlservice::IPresenceService> presenceService;
    std::shared_ptr<uceaidlservice::IOptionsService> optionsService;
};

// One client of the slot's services: a presence and an options service, each with its listener.
struct SlotClient {
    Calls heard() { return heardBy(*presence, *options); }

    // Each of these sends one request; a query sends a second one once the modem has accepted the first.
    void queryContact(const std::string& uri, int64_t userData) const {
        rcsuceaidlservice::UceStatusCode status{};
        optionsService->getContactCapability(uri, {}, userData, &status);
    }
    void subscribe(const std::string& uri, int64_t userData) const {
        rcsuceaidlservice::UceStatusCode status{};
        presenceService->getContactCapability({uri}, userData, &status);
    }
    // One of no consequence.
    void askOwnCapabilities(int64_t userData) const { subscribe("tel:+0", userData); }

    // Whether the answer may go out.
    bool answerOptions(int32_t transaction) const {
        rcsuceaidlservice::UceStatusCode status{};
        optionsService->respondToIncomingOptions(transaction, {200, "OK", ""}, {}, 0, &status);
        return status == rcsuceaidlservice::UceStatusCode::kAccepted;
    }

    // Closes its services, and goes on holding them.
    void leave(uceaidlservice::IUceService& /*root*/) const {
        rcsuceaidlservice::UceStatusCode status{};
        presenceService->closeService(&status);
        optionsService->closeService(&status);
    }

    void die() {
        binder::kill(*presence);
        binder::kill(*options);
        binder::waitForDeathNotices();
    }

    const int64_t clientHandle = 0;  // the slot's services know their one client without it
    const std::shared_ptr<clients::SlotPresence> presence = make<clients::SlotPresence>();
    const std::shared_ptr<clients::SlotOptions> options = make<clients::SlotOptions>();
    std::shared_ptr<rcsuceaidlservice::IPresenceService> presenceService =
        fromFactory<rcsuceaidlservice::IPresenceService>(&IImsFactory::createPresenceService, kInstance, presence);
    std::shared_ptr<rcsuceaidlservice::IOptionsService> optionsService =
        fromFactory<rcsuceaidlservice::IOptionsService>(&IImsFactory::createOptionsService, kInstance, options);
};

// Clients of the module started in one of its modes; their first news is taken.
template <typename Client>
struct Scene {
    explicit Scene(bool singleReg, int64_t clientCount = 3) : modem(startModule(singleReg)) {
        for (int64_t handle = 1; handle <= clientCount; ++handle) {
            clients.push_back(makeClient(handle));
        }
        settle(modem);
        heard();
        modem.takeOptionsClientNotices();
        modem.takeRequests();
    }

    // What each client heard since the last look.
    std::vector<Calls> heard() {
        std::vector<Calls> calls;
        for (const auto& client : clients) {
            calls.push_back(client->heard());
        }
        return calls;
    }

    // The one request that a client's call sent.
    RcsIpcMessage sent(ClientCmdId command) {
        const std::vector<RcsIpcMessage> requests = takeRequests(modem, command);
        EXPECT_EQ(requests.size(), 1U);
        return requests.empty() ? RcsIpcMessage() : requests.front();
    }

    std::unique_ptr<Client> makeClient(int64_t handle) {
        if constexpr (std::is_same_v<Client, SimClient>) {
            return std::make_unique<Client>(*root, handle);
        } else {
            return std::make_unique<Client>();
        }
    }

    ModemControl& modem;
    const std::shared_ptr<uceaidlservice::IUceService> root = binder::findService<uceaidlservice::IUceService>();
    std::vector<std::unique_ptr<Client>> clients;
};

}  // namespace scene
