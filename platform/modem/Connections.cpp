#include "modem/Connections.h"

#include "modem/RcsIpcRequest.h"

namespace {

std::string copyOf(const char* text) {
    return text != nullptr ? text : "";
}

}  // namespace

void RcsIpcRequest::VerifyFeatureTagStatus(const char* featureTags, void* userData, eInstanceID2 instance) {
    setInstanceId(instance);
    encode(ClientCmdId::kVerifyFeatureTags, userData, VerifyFeatureTagsCommand{copyOf(featureTags)});
}

void RcsIpcRequest::CreateConnection(const char* featureTags, void* userData, eInstanceID2 instance) {
    setInstanceId(instance);
    encode(ClientCmdId::kCreateConnection, userData, CreateConnectionCommand{copyOf(featureTags)});
}

void RcsIpcRequest::CloseConnection(uint64_t modemHandle, void* userData, eInstanceID2 instance) {
    setInstanceId(instance);
    encode(ClientCmdId::kCloseConnection, userData, CloseConnectionCommand{modemHandle});
}

void RcsIpcRequest::GetConfiguration(uint8_t type, void* userData, eInstanceID2 instance) {
    setInstanceId(instance);
    encode(ClientCmdId::kGetConfiguration, userData, GetConfigurationCommand{type});
}

void RcsIpcRequest::TriggerRegistration(void* userData, eInstanceID2 instance) {
    setInstanceId(instance);
    encode(ClientCmdId::kTriggerRegistration, userData);
}

void RcsIpcRequest::TriggerDeregistration(void* userData, eInstanceID2 instance) {
    setInstanceId(instance);
    encode(ClientCmdId::kTriggerDeregistration, userData);
}

void RcsIpcRequest::TriggerRegRestoration(const char* text, uint16_t code, void* userData, eInstanceID2 instance) {
    setInstanceId(instance);
    encode(ClientCmdId::kTriggerRegRestoration, userData, RegRestorationCommand{copyOf(text), code});
}

void RcsIpcRequest::TriggerACSRequest(uint8_t reason, void* userData, eInstanceID2 instance) {
    setInstanceId(instance);
    encode(ClientCmdId::kTriggerAcsRequest, userData, AcsRequestCommand{reason});
}

void RcsIpcRequest::SendMessage(uint64_t modemHandle, const ZIMSCONNECTION_MESSAGE* message, void* userData,
                                eInstanceID2 instance) {
    setInstanceId(instance);
    encode(ClientCmdId::kSendMessage, userData,
           SendMessageCommand{modemHandle, copyOf(message->key4001), message->key4002, message->key4003,
                              message->key4004, copyOf(message->key4005),
                              std::vector<uint8_t>(message->bytes, message->bytes + message->byteCount)});
}

void RcsIpcRequest::SetStatus(uint64_t modemHandle, const char* featureTag, uint8_t status, void* userData,
                              eInstanceID2 instance) {
    setInstanceId(instance);
    encode(ClientCmdId::kSetStatus, userData, SetStatusCommand{modemHandle, copyOf(featureTag), status});
}

void RcsIpcRequest::CloseTransaction(uint64_t modemHandle, const char* callId, void* userData, eInstanceID2 instance) {
    setInstanceId(instance);
    encode(ClientCmdId::kCloseTransaction, userData, CloseTransactionCommand{modemHandle, copyOf(callId)});
}

void RcsIpcRequest::CloseAllTransactions(uint64_t modemHandle, void* userData, eInstanceID2 instance) {
    setInstanceId(instance);
    encode(ClientCmdId::kCloseAllTransactions, userData, CloseAllTransactionsCommand{modemHandle});
}

const RCS_IPC_USER_CONFIG_COPY* RcsIpcMessage::getUserConfigData() const {
    return record<RCS_IPC_USER_CONFIG_COPY>();
}

const RCS_IPC_DEVICE_CONFIG_COPY* RcsIpcMessage::getDeviceConfigData() const {
    return record<RCS_IPC_DEVICE_CONFIG_COPY>();
}

const AutoConfigDocument* RcsIpcMessage::getAutoConfigData() const {
    return record<AutoConfigDocument>();
}

bool RcsIpcIndication::decodeforConnectionEvent(RCS_IPC_CONNECTION_EVENT& decoded) const {
    return decode(decoded);
}
