/*
 * Turns the capability calls into commands: each request method packs its arguments into a command
 * struct and gives it to `encode` with a command id and the caller's `userData`. Texts are copied
 * into the struct on the way, and a single contact travels as a list of one. The last function
 * goes the other way and decodes an indication.
 */
#include "modem/CapabilityMessages.h"

#include <utility>

#include "modem/RcsIpcRequest.h"

namespace {

// The length includes one character after the text: 4 gives the first three characters, 1 gives an
// empty string, and 0 means that there is no text at all. Without the zero check, the subtraction
// would go below zero.
std::optional<std::string> copyOf(LentText lent) {
    return lent.length == 0 ? std::nullopt : std::optional(std::string(lent.text, lent.length - 1));
}

}  // namespace

void RcsIpcRequest::SetMyCdInfo(const RCS_IPC_CDINFO& capabilities, void* userData) {
    encode(ClientCmdId::kSetMyCdInfo, userData, capabilities);
}

void RcsIpcRequest::GetMyCdInfo(void* userData) {
    encode(ClientCmdId::kGetMyCdInfo, userData);
}

void RcsIpcRequest::RequestContactCdInfo(const char* uri, void* userData) {
    encode(ClientCmdId::kRequestContactCdInfo, userData, ContactQueryCommand{{uri}});
}

// `uris` must point to `count` non-null, NUL-terminated strings; a count of 0 makes an empty list.
void RcsIpcRequest::RequestContactListCdInfo(const char* const* uris, size_t count, void* userData) {
    encode(ClientCmdId::kRequestContactListCdInfo, userData,
           ContactQueryCommand{std::vector<std::string>(uris, uris + count)});
}

// Passes no user data, so `transactionId` is what ties the answer to its request. `answer` is read
// without a check and must not be null.
void RcsIpcRequest::IncomingOptionResponse(uint32_t transactionId, const RCS_IPC_CDSTATUSUPATE* answer,
                                           bool contactBlocked) {
    encode(
        ClientCmdId::kIncomingOptionResponse, nullptr,
        OptionsAnswerCommand{transactionId, answer->sipCode, copyOf(answer->reasonPhrase), copyOf(answer->reasonHeader),
                             answer->capabilityMask, answer->extensions, copyOf(answer->sdp), contactBlocked});
}

void RcsIpcRequest::PublishMyCap(const RCS_IPC_PUBLISHMYCAP& publication, void* userData) {
    encode(ClientCmdId::kPublishMyCap, userData,
           PublishCommand{copyOf(publication.uri), publication.capabilityMask, publication.extensions});
}

void RcsIpcRequest::GetContactCap(const std::string& uri, void* userData) {
    encode(ClientCmdId::kGetContactCap, userData, ContactQueryCommand{{uri}});
}

void RcsIpcRequest::GetContactListCap(std::vector<std::string> uris, void* userData) {
    encode(ClientCmdId::kGetContactListCap, userData, ContactQueryCommand{std::move(uris)});
}

void RcsIpcRequest::ReenableService(void* userData) {
    encode(ClientCmdId::kReenableService, userData);
}

// `service` must not be null, but each of its texts may be absent, which stays distinct from
// empty.
void RcsIpcRequest::SetNewFeatureTag(const RCS_IPC_PRES_SERVICE_INFO* service, void* userData) {
    encode(ClientCmdId::kSetNewFeatureTag, userData,
           NewFeatureTagCommand{copyOf(service->featureTag), copyOf(service->firstText), copyOf(service->secondText),
                                copyOf(service->thirdText), service->value});
}

std::optional<int32_t> RcsIpcIndication::decodeForPublishTrigger() const {
    PublishTrigger trigger;
    // `trigger` is read only after `decode` reports success; a failure becomes an empty optional,
    // which no type value can be confused with.
    return decode(trigger) ? std::optional(trigger.type) : std::nullopt;
}
