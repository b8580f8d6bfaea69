// The connection manager: connections, registration and configuration when voice and RCS register separately.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "aidl/imscmaidlservice/Connection.h"
#include "aidl/imscmaidlservice/Types.h"
#include "binder/Binder.h"

namespace imscmaidlservice {

// The statuses of `onServiceReady` and `onStatusChange`.
inline constexpr int32_t kServiceUp = 2;
inline constexpr int32_t kServiceDown = 6;

enum class ConfigType : int32_t { kUser = 0, kDevice = 1, kAutoConfig = 2 };

// Its values only pass through to the modem.
enum class AutoconfigTriggerReason : int32_t {};

struct AcsErrorData {
    int32_t code = 0;
    std::string reason;
};

// At most one of the three is filled.
struct CmConfigData {
    std::vector<KeyValuePairStringType> userConfig;
    std::vector<KeyValuePairStringType> deviceConfig;
    std::string autoConfigXml;
};

// The SIP response that makes a client ask for its registration to be restored.
struct MethodResponseData {
    std::vector<KeyValuePairStringType> pairs;
};

// All empty when the connection was refused.
struct ConnectionInfo {
    std::shared_ptr<IImsCMConnection> connection;
    int64_t connectionHandle = 0;
    int64_t listenerToken = 0;
};

class IImsCmServiceListener : public ndk::ICInterface {
public:
    static constexpr const char* descriptor = "vendor.veko.ims.imscmaidlservice.IImsCmServiceListener";

    virtual ndk::ScopedAStatus onAcsConnectionStatusChange(int32_t status, int32_t userData) = 0;
    virtual ndk::ScopedAStatus onAcsErrorResponse(const AcsErrorData& error) = 0;
    virtual ndk::ScopedAStatus onCommandStatus(int32_t userData, StatusCode status) = 0;
    virtual ndk::ScopedAStatus onConfigurationChange(const CmConfigData& config, int32_t userData) = 0;
    virtual ndk::ScopedAStatus onServiceReady(int64_t serviceHandle, int32_t userData, int32_t status) = 0;
    virtual ndk::ScopedAStatus onStatusChange(int32_t status) = 0;
};
using BnImsCmServiceListener = ndk::BnCInterface<IImsCmServiceListener>;

class IImsCmService : public ndk::ICInterface {
public:
    static constexpr const char* descriptor = "vendor.veko.ims.imscmaidlservice.IImsCmService";

    virtual ndk::ScopedAStatus InitializeService(const std::string& iccId,
                                                 const std::shared_ptr<IImsCmServiceListener>& listener,
                                                 int32_t userData, ServiceListenerToken* token, StatusCode* status) = 0;
    virtual ndk::ScopedAStatus addListener(int64_t serviceHandle,
                                           const std::shared_ptr<IImsCmServiceListener>& listener,
                                           ServiceListenerToken* token, StatusCode* status) = 0;
    virtual ndk::ScopedAStatus closeConnection(int64_t serviceHandle, int64_t connectionHandle, StatusCode* status) = 0;
    virtual ndk::ScopedAStatus closeService(int64_t serviceHandle, StatusCode* status) = 0;
    virtual ndk::ScopedAStatus createConnection(int64_t serviceHandle,
                                                const std::shared_ptr<IImsCMConnectionListener>& listener,
                                                const std::string& featureTag, ConnectionInfo* info) = 0;
    virtual ndk::ScopedAStatus getConfiguration(int64_t serviceHandle, ConfigType type, int32_t userData,
                                                StatusCode* status) = 0;
    virtual ndk::ScopedAStatus methodResponse(int64_t serviceHandle, const MethodResponseData& data, int32_t userData,
                                              StatusCode* status) = 0;
    virtual ndk::ScopedAStatus removeListener(int64_t serviceHandle, int64_t token, StatusCode* status) = 0;
    virtual ndk::ScopedAStatus triggerACSRequest(int64_t serviceHandle, AutoconfigTriggerReason reason,
                                                 int32_t userData, StatusCode* status) = 0;
    virtual ndk::ScopedAStatus triggerDeRegistration(int64_t serviceHandle, int32_t userData, StatusCode* status) = 0;
    virtual ndk::ScopedAStatus triggerRegistration(int64_t serviceHandle, int32_t userData, StatusCode* status) = 0;
};
using BnImsCmService = ndk::BnCInterface<IImsCmService>;

}  // namespace imscmaidlservice
