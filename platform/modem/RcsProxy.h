// Stand-in for the modem library's proxy: the module's only road to the modem. Any thread may call, from inside a
// listener too.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "modem/ModemTypes.h"
#include "modem/RcsIpcMessage.h"

class DaemonBase;
class ImsServicesImpl;
using DaemonBaselistner = DaemonBase;

// Gets every response and indication, one at a time, on the library's delivery thread. A message is only lent.
class RcsRespIndListener {
public:
    enum class Kind : uint32_t { kCapabilities = 0, kConnections = 1 };

    explicit RcsRespIndListener(Kind kind) : mKind(kind) {}
    virtual ~RcsRespIndListener() = default;

    virtual void NotifyIpcResponse(RcsIpcResponse* response) = 0;
    virtual void NotifyIpcIndication(RcsIpcIndication* indication) = 0;
    virtual bool isOptionsEnabler(uint16_t /*instance*/) { return false; }

    Kind listenerKind() const { return mKind; }

private:
    const Kind mKind;
};

// On a device this carries requests to the modem; here the proxy keeps them for `ModemControl`.
class RcsIpcReqHandler {
public:
    RcsIpcReqHandler(ImsServicesImpl* /*host*/, DaemonBaselistner* /*loop*/) {}
};

class RcsProxy {
public:
    ~RcsProxy();

    // The process's proxy, made on first use and never destroyed.
    static RcsProxy* getInstance(DaemonBase* loop, RcsIpcReqHandler& handler);
    // The same, or null while there is none.
    static RcsProxy* getInstance();

    // Adding a listener twice registers it once.
    void AddListener(RcsRespIndListener* listener);
    // Once this has returned, no other thread is or will be inside `listener`. It waits for one that is, so the
    // caller holds no lock that the listener takes.
    void RemoveListener(RcsRespIndListener* listener);

    // Takes ownership of `message`. Never calls a listener itself.
    bool postIpcMessage(RcsIpcMessage* message);

    // A mask of kSupportsCapabilityExchange and kSupportsConnections.
    uint32_t getSupportedRcsService();
    bool IsServiceAvailable(eInstanceID2 instance, RCS_SERVICE_ENABLER_TYPE enabler);
    bool IsSubscriptionActive(eInstanceID2 instance);
    // kUnknownInstance for an ICC id that no instance has.
    eInstanceID2 GetInstIdForIccId(const char* iccId);
    std::string GetIccIdFOrInstance(eInstanceID2 instance);
    void RemoveIccIdForInstance(eInstanceID2 instance);
    int32_t GetPublishTriggerType(eInstanceID2 instance);
    // 1: the instance has an options client; 0: it is gone.
    void NotifyModemOptionsClientStatus(eInstanceID2 instance, int present);
    // The associated URIs of the registration of slot `index` + 1.
    std::vector<std::string> getUriString(uint32_t index);

    // The modem's interface versions; 0 until it has reported them.
    static std::atomic<uint32_t> currentRcmVersion;
    std::atomic<uint32_t> mRcsIpcVersion = 0;
    std::atomic<uint32_t> mUceVersion = 0;

private:
    friend class ModemControl;
    struct State;

    RcsProxy();

    const std::unique_ptr<State> mState;
};
