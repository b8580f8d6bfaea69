// The records and enums of the SIP transport's interfaces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rcssipaidlservice {

enum class SipTransportStatusCode : int32_t { kSuccess = 0, kFailure = 1, kInvalidParameter = 3, kModemFailure = 4 };

enum class ServiceStatus : int32_t { kAvailable = 0, kGone = 1 };

// Values that are not named here pass between client and modem unchanged.
enum class ReasonCode : int32_t { kUnspecified = 0 };
enum class RcsSessionStatus : int32_t {};
enum class ConnectionEvent : int32_t { kNotRegistered = 0, kRegistered = 1, kRegistering = 7 };
enum class RatType : int32_t { kNone = 0 };

enum class FeatureTagReason : int32_t { kRefused = 100, kTransportUnsupported = 202, kEmptyRequest = 204 };

struct KeyValuePairStringType {
    int32_t key = 0;
    std::string value;
};

struct MessageData {
    std::vector<KeyValuePairStringType> pairs;
    std::vector<uint8_t> bytes;  // the SIP message itself
};

struct RegRestorationData {
    std::vector<KeyValuePairStringType> pairs;
};

// A report fills one of the two lists.
struct ConfigData {
    std::vector<KeyValuePairStringType> userConfig;
    std::vector<KeyValuePairStringType> deviceConfig;
};

struct SessionData {
    int32_t key = 0;  // a connectionaidlservice::PeerInfo
    std::string sdp;
};

// Feature tags that a connection did not get.
struct FeatureTagData {
    std::string featureTag;
    FeatureTagReason reason = FeatureTagReason::kRefused;
};

struct EventData {
    ConnectionEvent event = ConnectionEvent::kNotRegistered;
    std::string registeredFeatureTags;
    std::string cause;
    RatType rat = RatType::kNone;
    int32_t sipCode = 0;
    std::string reasonPhrase;
    std::string reserved;
    std::vector<std::string> associatedUris;
};

}  // namespace rcssipaidlservice
