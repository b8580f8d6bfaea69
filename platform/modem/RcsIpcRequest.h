// A request to the modem: set its instance, call one encoder, post it.
//
// An encoder copies everything it is given, so the caller may release its buffers right after the call. Each
// family of commands has a header of its own with the records that its encoders take and the typed commands that
// they attach, and a source file with the encoders.
#pragma once

#include "modem/CapabilityMessages.h"
#include "modem/RcsIpcMessage.h"

class RcsIpcRequest final : public RcsIpcMessage {
public:
    // OPTIONS
    void SetMyCdInfo(const RCS_IPC_CDINFO& capabilities, void* userData);
    void GetMyCdInfo(void* userData);
    void RequestContactCdInfo(const char* uri, void* userData);
    void RequestContactListCdInfo(const char* const* uris, size_t count, void* userData);
    void IncomingOptionResponse(uint32_t transactionId, const RCS_IPC_CDSTATUSUPATE* answer, bool contactBlocked);

    // Presence
    void PublishMyCap(const RCS_IPC_PUBLISHMYCAP& publication, void* userData);
    void GetContactCap(const std::string& uri, void* userData);
    void GetContactListCap(std::vector<std::string> uris, void* userData);
    void ReenableService(void* userData);
    void SetNewFeatureTag(const RCS_IPC_PRES_SERVICE_INFO* service, void* userData);

    // Connections

private:
    void encode(ClientCmdId id, void* userData) {
        setClientCmdId(id);
        setUserData(userData);
    }

    template <typename Command>
    void encode(ClientCmdId id, void* userData, Command command) {
        encode(id, userData);
        attach(std::move(command));
    }
};
