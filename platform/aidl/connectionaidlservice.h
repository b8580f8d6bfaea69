// The media sessions of a slot's calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "binder/Binder.h"

namespace connectionaidlservice {

enum class StatusCode : int32_t { kSuccess = 0, kFailure = 1 };

// The end of a dialog that an SDP body describes. Every value but kPeer stands for the other end.
enum class PeerInfo : int32_t { kOther = 0, kPeer = 1 };
enum class IpAddressType : int32_t { kUnknown = 0, kIpv6 = 1, kIpv4 = 2 };
enum class SessionTransportProtocol : int32_t { kUnknown = -1, kTcp = 1, kRtp = 2 };

// Where one end receives one kind of media.
struct SessionParamInfo {
    PeerInfo peer = PeerInfo::kOther;
    IpAddressType ipType = IpAddressType::kUnknown;
    std::vector<std::string> ipAddresses;
    std::vector<int32_t> ports;
};

// One kind of media of a dialog.
struct SessionInfo {
    SessionTransportProtocol transport = SessionTransportProtocol::kUnknown;
    std::vector<SessionParamInfo> ends;
};

class ISessionListener : public ndk::ICInterface {
public:
    static constexpr const char* descriptor = "vendor.veko.ims.connectionaidlservice.ISessionListener";

    virtual ndk::ScopedAStatus onSessionActive(const std::string& callId, const std::vector<SessionInfo>& sessions) = 0;
    virtual ndk::ScopedAStatus onSessionClosed(const std::string& callId) = 0;
};
using BnSessionListener = ndk::BnCInterface<ISessionListener>;

class IConnectionService : public ndk::ICInterface {
public:
    static constexpr const char* descriptor = "vendor.veko.ims.connectionaidlservice.IConnectionService";

    // `listener` replaces the earlier subscriber.
    virtual ndk::ScopedAStatus subscribeForSessionUpdate(const std::shared_ptr<ISessionListener>& listener,
                                                         StatusCode* status) = 0;
};
using BnConnectionService = ndk::BnCInterface<IConnectionService>;

}  // namespace connectionaidlservice
