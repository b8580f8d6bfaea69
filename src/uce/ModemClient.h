// The base of the four capability services: their end of the exchange with one modem instance.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "modem/RcsIpcRequest.h"
#include "modem/RcsProxy.h"

namespace uce {

// The modem's interface version that brought reason headers and the current form of the capability commands.
inline constexpr uint32_t kCurrentModemVersion = 5;

// For `RcsProxy::NotifyModemOptionsClientStatus`.
inline constexpr int kOptionsClientGone = 0;
inline constexpr int kOptionsClientPresent = 1;

// Any thread may call. The derived class registers with the proxy once it is complete, and unregisters first of all.
class ModemClient : public RcsRespIndListener {
public:
    eInstanceID2 instanceId() const { return mInstanceId; }

protected:
    // `tag` starts the log lines, and lives as long as the process.
    ModemClient(const char* tag, eInstanceID2 instance, RcsProxy& proxy)
        : RcsRespIndListener(Kind::kCapabilities), mTag(tag), mInstanceId(instance), mProxy(proxy) {}

    // Sends a request for this instance, which `encode` fills.
    template <typename Encode>
    void post(Encode encode) const {
        auto request = std::make_unique<RcsIpcRequest>();
        request->setInstanceId(static_cast<uint16_t>(mInstanceId));
        encode(*request);
        mProxy.postIpcMessage(request.release());
    }

    // Whether a message is for this service; if so, it is made ready to be decoded as `version`. Null is for nobody.
    bool accept(RcsIpcResponse* response, uint32_t version) const;
    bool accept(RcsIpcIndication* indication, uint32_t version) const;

    // What a version response reports; nothing when it does not decode.
    static std::optional<uint32_t> decodeVersion(const RcsIpcResponse& response);

    const char* const mTag;
    const eInstanceID2 mInstanceId;
    RcsProxy& mProxy;
};

}  // namespace uce
