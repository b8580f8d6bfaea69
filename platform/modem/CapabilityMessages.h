// The modem's records for capability discovery, by OPTIONS and by presence.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "modem/ModemTypes.h"

// A text that is lent to an encoder. The length includes the NUL, so 0 means that there is none.
struct LentText {
    uint16_t length = 0;
    const char* text = nullptr;
};

// Extension tags, each followed by a NUL. In a received record the two numbers may disagree with the bytes.
struct PackedTags {
    uint16_t count = 0;
    uint16_t length = 0;
    std::vector<unsigned char> buffer{};
};

// What the encoders take.

// The device's own capabilities. Also the command of `SetMyCdInfo`, and the payload of the answer to `GetMyCdInfo`.
struct RCS_IPC_CDINFO {
    uint32_t capabilityMask = 0;
    PackedTags extensions{};
};

// The answer to an incoming OPTIONS.
struct RCS_IPC_CDSTATUSUPATE {
    uint16_t sipCode = 0;
    LentText reasonPhrase{};
    LentText reasonHeader{};
    uint32_t capabilityMask = 0;
    PackedTags extensions{};
    LentText sdp{};
};

struct RCS_IPC_PUBLISHMYCAP {
    LentText uri{};
    uint32_t capabilityMask = 0;
    PackedTags extensions{};
};

struct RCS_IPC_PRES_SERVICE_INFO {
    LentText featureTag{};
    LentText firstText{};
    LentText secondText{};
    LentText thirdText{};
    uint16_t value = 0;
};

// What the encoders attach to their requests.

// Of the four queries: by OPTIONS or by presence, for one contact or for a list.
struct ContactQueryCommand {
    std::vector<std::string> uris{};
};

struct OptionsAnswerCommand {
    uint32_t transactionId = 0;
    uint16_t sipCode = 0;
    std::optional<std::string> reasonPhrase{};
    std::optional<std::string> reasonHeader{};
    uint32_t capabilityMask = 0;
    PackedTags extensions{};
    std::optional<std::string> sdp{};
    bool contactBlocked = false;
};

struct PublishCommand {
    std::optional<std::string> uri{};
    uint32_t capabilityMask = 0;
    PackedTags extensions{};
};

struct NewFeatureTagCommand {
    std::optional<std::string> featureTag{};
    std::optional<std::string> firstText{};
    std::optional<std::string> secondText{};
    std::optional<std::string> thirdText{};
    uint16_t value = 0;
};

// What the modem sends.

struct UCE_RESP_GETVERSION {
    std::string version{};
};

struct UCE_IND_SERVICEAVAILABLE {
    enum class Status : uint32_t { kAvailable = 0, kUnavailable = 1 };

    Status status{};
    RCS_SERVICE_ENABLER_TYPE enabler{};
};

// The capabilities of the other side of an OPTIONS exchange.
struct PeerCapabilities {
    uint32_t capabilityMask = 0;
    PackedTags extensions{};
    std::string sdp{};
    std::string botVersion{};
};

// A contact's answer to our OPTIONS.
struct UCE_IND_CDSTATUSUPATE {
    std::string uri{};
    uint16_t sipCode = 0;
    std::string reasonPhrase{};
    std::string reasonHeader{};
    PeerCapabilities capabilities{};
};

struct UCE_IND_INCOMINGOPTIONS {
    std::string uri{};
    uint32_t transactionId = 0;
    PeerCapabilities capabilities{};
};

// The answer to our PUBLISH or SUBSCRIBE.
struct UCE_IND_SIPRESPONSERECEIVED {
    uint16_t sipCode = 0;
    uint16_t value = 0;  // means nothing to the module
    std::string reasonPhrase{};
    std::string reasonHeader{};
};

// Read through `decodeForPublishTrigger`.
struct PublishTrigger {
    int32_t type = 0;
};

struct UCE_IND_NOTIFYMSGRECEIVED {
    uint8_t isGzip = 0;
    uint16_t bodyLength = 0;  // may disagree with `body`
    std::vector<unsigned char> body{};
    std::string contentType{};
    std::string subscriptionState{};
    uint32_t transactionId = 0;
};
