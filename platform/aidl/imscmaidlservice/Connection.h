// SIP for one feature tag, over the device's IMS registration.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "aidl/imscmaidlservice/Types.h"
#include "binder/Binder.h"

namespace imscmaidlservice {

struct OutgoingMessage {
    static constexpr int32_t kBytesKey = 4006;

    std::vector<KeyValuePairStringType> strings;
    std::vector<KeyValuePairBufferType> buffers;
};

struct IncomingMessage {
    static constexpr int32_t kBytesKey = 5001;
    static constexpr int32_t kTextKey = 5002;

    std::vector<KeyValuePairStringType> strings;
    std::vector<KeyValuePairBufferType> buffers;
};

struct ConnectionEventData {
    // The answers to a connection request. Other events only pass through from the modem.
    static constexpr int32_t kRefused = 3;
    static constexpr int32_t kCreated = 6;

    int32_t event = 0;
    std::string featureTag;
};

class IImsCMConnectionListener : public ndk::ICInterface {
public:
    static constexpr const char* descriptor = "vendor.veko.ims.imscmaidlservice.IImsCMConnectionListener";

    virtual ndk::ScopedAStatus handleIncomingMessage(const IncomingMessage& message) = 0;
    virtual ndk::ScopedAStatus onCommandStatus(StatusCode status, int32_t userData) = 0;
    virtual ndk::ScopedAStatus onConnectionEvent(const ConnectionEventData& event) = 0;
};
using BnImsCMConnectionListener = ndk::BnCInterface<IImsCMConnectionListener>;

class IImsCMConnection : public ndk::ICInterface {
public:
    static constexpr const char* descriptor = "vendor.veko.ims.imscmaidlservice.IImsCMConnection";

    virtual ndk::ScopedAStatus addListener(const std::shared_ptr<IImsCMConnectionListener>& listener,
                                           ServiceListenerToken* token, StatusCode* status) = 0;
    virtual ndk::ScopedAStatus closeAllTransactions(int32_t userData, StatusCode* status) = 0;
    virtual ndk::ScopedAStatus closeTransaction(const std::string& callId, int32_t userData, StatusCode* status) = 0;
    virtual ndk::ScopedAStatus removeListener(int64_t token, StatusCode* status) = 0;
    virtual ndk::ScopedAStatus sendMessage(const OutgoingMessage& message, int32_t userData, StatusCode* status) = 0;
    virtual ndk::ScopedAStatus setStatus(const std::string& featureTag, int32_t sessionStatus, StatusCode* status) = 0;
};
using BnImsCMConnection = ndk::BnCInterface<IImsCMConnection>;

}  // namespace imscmaidlservice
