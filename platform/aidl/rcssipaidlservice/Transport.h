// SIP over the single IMS registration of a slot. A call's `userData` comes back with its `onCommandStatus`.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "aidl/rcssipaidlservice/Types.h"
#include "binder/Binder.h"

namespace rcssipaidlservice {

class ISipConnectionListener : public ndk::ICInterface {
public:
    static constexpr const char* descriptor = "vendor.veko.ims.rcssipaidlservice.ISipConnectionListener";

    virtual ndk::ScopedAStatus onConnectionCreated(SipTransportStatusCode status,
                                                   const std::vector<FeatureTagData>& tags) = 0;
    virtual ndk::ScopedAStatus onDestroyed(int32_t status, ReasonCode reason) = 0;
    virtual ndk::ScopedAStatus handleIncomingMessage(const std::vector<uint8_t>& message) = 0;
    virtual ndk::ScopedAStatus onCommandStatus(SipTransportStatusCode status, int32_t userData) = 0;
    virtual ndk::ScopedAStatus onConnectionEvent(const EventData& event) = 0;
};
using BnSipConnectionListener = ndk::BnCInterface<ISipConnectionListener>;

class ISipConnection : public ndk::ICInterface {
public:
    static constexpr const char* descriptor = "vendor.veko.ims.rcssipaidlservice.ISipConnection";

    virtual ndk::ScopedAStatus sendMessage(const MessageData& message, int32_t userData,
                                           SipTransportStatusCode* status) = 0;
    virtual ndk::ScopedAStatus closeTransaction(const std::string& callId, int32_t userData,
                                                SipTransportStatusCode* status) = 0;
    virtual ndk::ScopedAStatus closeAllTransactions(int32_t userData, SipTransportStatusCode* status) = 0;
    // Gets no `onCommandStatus`.
    virtual ndk::ScopedAStatus setStatus(const std::string& featureTag, RcsSessionStatus sessionStatus,
                                         int32_t userData, SipTransportStatusCode* status) = 0;
    // Hands the SDP bodies of a dialog to the slot's session service.
    virtual ndk::ScopedAStatus updateSessionContent(const std::string& callId, const std::vector<SessionData>& sessions,
                                                    SipTransportStatusCode* status) = 0;
};
using BnSipConnection = ndk::BnCInterface<ISipConnection>;

struct SipConnectionInfo {
    std::shared_ptr<ISipConnection> connection;
    int64_t handle = 0;  // for `closeConnection`
};

class ISipTransportListener : public ndk::ICInterface {
public:
    static constexpr const char* descriptor = "vendor.veko.ims.rcssipaidlservice.ISipTransportListener";

    virtual ndk::ScopedAStatus onStatusChange(ServiceStatus status) = 0;
    virtual ndk::ScopedAStatus onCommandStatus(SipTransportStatusCode status, int32_t userData) = 0;
    virtual ndk::ScopedAStatus onConfigurationChange(const ConfigData& config) = 0;
};
using BnSipTransportListener = ndk::BnCInterface<ISipTransportListener>;

class ISipTransportService : public ndk::ICInterface {
public:
    static constexpr const char* descriptor = "vendor.veko.ims.rcssipaidlservice.ISipTransportService";

    // `featureTags` has the form "tagA;tagB;". The outcome follows in `onConnectionCreated`.
    virtual ndk::ScopedAStatus createConnection(const std::shared_ptr<ISipConnectionListener>& listener,
                                                const std::string& featureTags, int32_t userData,
                                                SipConnectionInfo* info, SipTransportStatusCode* status) = 0;
    virtual ndk::ScopedAStatus closeConnection(int64_t connectionHandle, ReasonCode reason, int32_t userData,
                                               SipTransportStatusCode* status) = 0;
    virtual ndk::ScopedAStatus triggerRegistration(int32_t userData, SipTransportStatusCode* status) = 0;
    virtual ndk::ScopedAStatus triggerDeRegistration(int32_t userData, SipTransportStatusCode* status) = 0;
    virtual ndk::ScopedAStatus triggerRegRestoration(const RegRestorationData& data, int32_t userData,
                                                     SipTransportStatusCode* status) = 0;
    // Closes every connection.
    virtual ndk::ScopedAStatus clearSipTransportService(SipTransportStatusCode* status) = 0;
};
using BnSipTransportService = ndk::BnCInterface<ISipTransportService>;

}  // namespace rcssipaidlservice
