// A request to the modem: set its instance, call one encoder, post it.
//
// An encoder copies everything it is given, so the caller may release its buffers right after the call. Each
// family of commands has a header of its own with the records that its encoders take and the typed commands that
// they attach, and a source file with the encoders.
#pragma once

#include "modem/CapabilityMessages.h"
#include "modem/Connections.h"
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

    // Connections. Each of these also sets the request's instance.
    void VerifyFeatureTagStatus(const char* featureTags, void* userData, eInstanceID2 instance);
    void CreateConnection(const char* featureTags, void* userData, eInstanceID2 instance);
    void CloseConnection(uint64_t modemHandle, void* userData, eInstanceID2 instance);
    void GetConfiguration(uint8_t type, void* userData, eInstanceID2 instance);
    void TriggerRegistration(void* userData, eInstanceID2 instance);
    void TriggerDeregistration(void* userData, eInstanceID2 instance);
    void TriggerRegRestoration(const char* text, uint16_t code, void* userData, eInstanceID2 instance);
    void TriggerACSRequest(uint8_t reason, void* userData, eInstanceID2 instance);
    void SendMessage(uint64_t modemHandle, const ZIMSCONNECTION_MESSAGE* message, void* userData,
                     eInstanceID2 instance);
    void SetStatus(uint64_t modemHandle, const char* featureTag, uint8_t status, void* userData, eInstanceID2 instance);
    void CloseTransaction(uint64_t modemHandle, const char* callId, void* userData, eInstanceID2 instance);
    void CloseAllTransactions(uint64_t modemHandle, void* userData, eInstanceID2 instance);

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
