// The records of the modem's connection family: SIP connections, registration triggers and ACS. Plain values.
//
// Payloads without a record of their own:
//   uint64_t      the modem's handle, in the answers to kCreateConnection, kSendMessage and the transaction closes
//   std::string   the version in the answer to kCmVersion; the refused tags in the answer to kVerifyFeatureTags
// A connection event and an incoming message carry the modem's handle as their `userData`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modem/Configuration.h"

// An outgoing SIP message. It owns nothing. Its fields are known by the keys under which clients give them.
struct ZIMSCONNECTION_MESSAGE {
    const char* key4001 = nullptr;
    uint16_t key4002 = 0;
    uint32_t key4003 = 0;
    uint32_t key4004 = 0;
    const char* key4005 = nullptr;
    const uint8_t* bytes = nullptr;
    uint32_t byteCount = 0;
};

// What the modem reports.

struct CM_INCOMING_MESSAGE {
    std::vector<uint8_t> bytes;
    std::string text;
    uint8_t compressed = 0;  // not 0: `bytes` is a gzip stream
};

struct RCS_IPC_CONNECTION_EVENT {
    uint8_t event = 0;
    uint16_t hasRegisteredTags = 0;
    std::string registeredTags;
    uint8_t cause = 0;
    uint8_t rat = 0;
};

struct CM_ACS_ERROR_RESPONSE {
    uint16_t code = 0;
    std::string reason;
};

struct RCS_IPC_ACS_CONNECTION_STATUS {
    uint16_t status = 0;
};

// The payload of IndicationType::kRegistrationState.
struct RegistrationState {
    enum class Status : uint32_t { kNotRegistered = 0, kRegistered = 2 };  // other values occur too

    Status status = Status::kNotRegistered;
    uint16_t sipCode = 0;
    std::string reasonPhrase;
    std::vector<std::string> associatedUris;
};

// What the encoders attach. A null text is sent as an empty one; the two plain triggers attach nothing.

struct VerifyFeatureTagsCommand {
    std::string featureTags;
};

struct CreateConnectionCommand {
    std::string featureTags;
};

struct CloseConnectionCommand {
    uint64_t modemHandle = 0;
};

struct GetConfigurationCommand {
    uint8_t type = 0;
};

struct RegRestorationCommand {
    std::string text;
    uint16_t code = 0;
};

struct AcsRequestCommand {
    uint8_t reason = 0;
};

struct SendMessageCommand {
    uint64_t modemHandle = 0;
    std::string key4001;
    uint16_t key4002 = 0;
    uint32_t key4003 = 0;
    uint32_t key4004 = 0;
    std::string key4005;
    std::vector<uint8_t> bytes;

    bool operator==(const SendMessageCommand&) const = default;
};

struct SetStatusCommand {
    uint64_t modemHandle = 0;
    std::string featureTag;
    uint8_t status = 0;
};

struct CloseTransactionCommand {
    uint64_t modemHandle = 0;
    std::string callId;
};

struct CloseAllTransactionsCommand {
    uint64_t modemHandle = 0;
};
