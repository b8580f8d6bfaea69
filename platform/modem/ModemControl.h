// For hosts and tests: the modem's end of the proxy. Any thread may call.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "modem/RcsIpcMessage.h"
#include "modem/RcsProxy.h"

struct SimState {
    std::string iccId;
    bool subscriptionActive = false;
    bool presenceAvailable = false;
    bool optionsAvailable = false;
    int32_t publishTrigger = 0;
    std::vector<std::string> associatedUris;
};

// Owns a fresh proxy and makes it the process's for as long as it lives. It outlives the proxy's users.
class ModemControl {
public:
    using RequestHandler = std::function<void(const RcsIpcMessage&)>;
    using OptionsClientNotice = std::pair<eInstanceID2, int>;

    static constexpr uint32_t kRcmVersion = 2;
    static constexpr uint32_t kRcsIpcVersion = 6;
    static constexpr uint32_t kUceVersion = 7;

    // The modem starts out supporting everything, with the versions above and no SIM.
    ModemControl();
    ~ModemControl();

    RcsProxy& proxy() { return *mProxy; }

    void setSupportedServices(uint32_t mask);
    void setSim(eInstanceID2 instance, SimState sim);
    // Sets a SIM that is active and has every service available.
    void insertSim(eInstanceID2 instance, std::string iccId);

    // Queues a message for the listeners, on the delivery thread.
    void send(RcsIpcResponse response);
    void send(RcsIpcIndication indication);
    // Returns once the delivery thread has nothing left to do. Not from that thread.
    void waitUntilIdle();
    // `send`, then `waitUntilIdle`.
    template <typename Message>
    void deliver(Message message) {
        send(std::move(message));
        waitUntilIdle();
    }

    // Hands every later request to `handler`, on the delivery thread, instead of keeping it.
    void onRequest(RequestHandler handler);
    // The requests kept since the last call, oldest first. `record<Command>()` reads what an encoder put in one.
    std::vector<RcsIpcMessage> takeRequests();
    // The calls of `NotifyModemOptionsClientStatus` since the last call.
    std::vector<OptionsClientNotice> takeOptionsClientNotices();

    size_t listenerCount();
    // Waits until the module has asked for the proxy, and returns the loop that it named.
    DaemonBase& waitForModuleLoop();

private:
    const std::unique_ptr<RcsProxy> mProxy;
};

// Builders for what the modem sends; `attach` adds a record to the result.
RcsIpcResponse makeResponse(eInstanceID2 instance, ClientCmdId id, uint16_t status = kModemSuccess,
                            int64_t userData = 0);
RcsIpcResponse responseTo(const RcsIpcMessage& request, uint16_t status = kModemSuccess);
RcsIpcIndication makeIndication(eInstanceID2 instance, IndicationType type, int64_t userData = 0);
// An indication that follows from `request`, with its instance, ids and user data.
RcsIpcIndication indicationFor(const RcsIpcMessage& request, IndicationType type);

// `message` with `record` attached: with(responseTo(request), uint64_t{7}).
template <typename Message, typename Record>
Message with(Message message, Record record) {
    message.attach(std::move(record));
    return message;
}
