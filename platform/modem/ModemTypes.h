// The numbers of the modem's interface that every family of messages shares.
#pragma once

#include <cstdint>

// A modem instance, one per SIM. The per-slot services use their slot id as instance id.
using eInstanceID2 = uint32_t;
inline constexpr eInstanceID2 kInstanceCount = 3;
inline constexpr eInstanceID2 kUnknownInstance = 255;

inline constexpr uint16_t kModemSuccess = 0;

// The bits of `RcsProxy::getSupportedRcsService`.
inline constexpr uint32_t kSupportsCapabilityExchange = 1;
inline constexpr uint32_t kSupportsConnections = 2;

enum class RCS_SERVICE_ENABLER_TYPE : uint32_t { kPresence = 0, kOptions = 1 };

// What a request asks for; its response carries the same id.
enum class ClientCmdId : uint16_t {
    kNone = 0,
    kOptionsStatus = 1,
    kSetMyCdInfo = 2,
    kGetMyCdInfo = 3,
    kRequestContactCdInfo = 4,
    kRequestContactListCdInfo = 5,
    kIncomingOptionResponse = 6,
    kPublishMyCap = 8,
    kReenableService = 9,
    kGetContactCap = 10,
    kGetContactListCap = 11,
    kSetNewFeatureTag = 12,
    kUceVersion = 13,
    kNotifyAnswer = 14,
    kCreateConnection = 16,
    kCloseConnection = 17,
    kGetConfiguration = 18,
    kTriggerRegistration = 19,
    kTriggerDeregistration = 20,
    kTriggerRegRestoration = 21,
    kSendMessage = 22,
    kSetStatus = 23,
    kCloseTransaction = 24,
    kCloseAllTransactions = 25,
    kTriggerAcsRequest = 26,
    kCmVersion = 28,
    kVerifyFeatureTags = 29,
};

enum class IndicationType : uint32_t {
    kSipResponse = 0,
    kServiceAvailable = 1,
    kPublishTrigger = 2,
    kNotify = 3,
    kCdStatusUpdate = 4,
    kIncomingOptions = 5,
    kConfigurationChange = 6,
    kAcsConnectionStatus = 7,
    kAcsError = 8,
    kConnectionEvent = 9,
    kIncomingMessage = 10,
    kUnpublishSent = 11,
    kRepublishResponse = 12,
    kLinkLocalStatus = 13,  // the first byte of the buffer: 0 when the service is down for every SIM
    kInstanceStatus = 14,   // the first byte of the buffer: 0 when the instance is gone
    kCardReady = 15,
    kRegistrationState = 16,
};
