#include <atomic>

#include "aidl/imscmaidlservice/Service.h"
#include "binder/BinderControl.h"
#include "host/Scenes.h"
#include "modem/Connections.h"

using namespace imscmaidlservice;
using ndk::ScopedAStatus;

namespace {

constexpr int64_t kModemHandle = 77;
constexpr const char* kChatTag = "+g.oma.sip-im";
constexpr std::string_view kOutgoing = "MESSAGE sip:+15550100@example.com SIP/2.0";
constexpr std::string_view kIncoming = "SIP/2.0 200 OK";

// The client's correlation values.
enum UserData : int32_t { kInitialize = 1, kConfiguration, kRegistration, kMessage };

std::string outcome(StatusCode status, int32_t userData) {
    return "status " + number(status) + ", userData " + number(userData);
}

class ServiceClient final : public BnImsCmServiceListener {
public:
    explicit ServiceClient(Transcript& transcript) : mTranscript(transcript) {}

    ScopedAStatus onAcsConnectionStatusChange(int32_t status, int32_t /*userData*/) override {
        return mTranscript.callback("onAcsConnectionStatusChange", number(status));
    }
    ScopedAStatus onAcsErrorResponse(const AcsErrorData& error) override {
        return mTranscript.callback("onAcsErrorResponse", error.reason);
    }
    ScopedAStatus onCommandStatus(int32_t userData, StatusCode status) override {
        return mTranscript.callback("onCommandStatus", outcome(status, userData));
    }
    ScopedAStatus onConfigurationChange(const CmConfigData& config, int32_t /*userData*/) override {
        return mTranscript.callback("onConfigurationChange", config.autoConfigXml);
    }
    ScopedAStatus onServiceReady(int64_t serviceHandle, int32_t userData, int32_t /*status*/) override {
        handle = serviceHandle;
        return mTranscript.callback("onServiceReady", "userData " + number(userData));
    }
    ScopedAStatus onStatusChange(int32_t status) override {
        return mTranscript.callback("onStatusChange", status == kServiceUp ? "up" : "down");
    }

    std::atomic<int64_t> handle = 0;

private:
    Transcript& mTranscript;
};

class ConnectionClient final : public BnImsCMConnectionListener {
public:
    explicit ConnectionClient(Transcript& transcript) : mTranscript(transcript) {}

    ScopedAStatus handleIncomingMessage(const IncomingMessage& message) override {
        mTranscript.require(message.buffers.size() == 1, "the incoming message to have bytes");
        const std::vector<uint8_t>& bytes = message.buffers.front().value;
        return mTranscript.callback("handleIncomingMessage", std::string(bytes.begin(), bytes.end()));
    }
    ScopedAStatus onCommandStatus(StatusCode status, int32_t userData) override {
        return mTranscript.callback("onCommandStatus", outcome(status, userData));
    }
    ScopedAStatus onConnectionEvent(const ConnectionEventData& data) override {
        mTranscript.require(data.event == ConnectionEventData::kCreated, "the connection to be created");
        return mTranscript.callback("onConnectionEvent", "created for " + data.featureTag);
    }

private:
    Transcript& mTranscript;
};

void scriptModem(const Stage& stage) {
    stage.modem.on(ClientCmdId::kGetConfiguration, [stage](const RcsIpcMessage& request) {
        constexpr std::string_view kXml = R"(<wap-provisioningdoc version="1.1"/>)";
        RcsIpcResponse response = responseTo(request);
        response.attach(RCS_IPC_GET_CONFIGURATION_COPY{RCS_IPC_GET_CONFIGURATION_COPY::Type::kAutoConfig});
        response.attach(AutoConfigDocument{.length = kXml.size(), .bytes = {kXml.begin(), kXml.end()}});
        stage.modem.send(response);
    });
    for (const ClientCmdId command : {ClientCmdId::kCreateConnection, ClientCmdId::kSendMessage}) {
        stage.modem.on(command, [stage](const RcsIpcMessage& request) {
            stage.modem.send(with(responseTo(request), uint64_t{kModemHandle}));
        });
    }
    stage.modem.on(ClientCmdId::kCloseConnection, [stage](const RcsIpcMessage& request) {
        stage.transcript.modem("closes connection " + number(request.record<CloseConnectionCommand>()->modemHandle));
        stage.modem.send(responseTo(request));
    });
}

void exchangeMessages(const Stage& stage, IImsCmService& manager, int64_t serviceHandle) {
    Transcript& transcript = stage.transcript;
    StatusCode status{};
    ConnectionInfo info;
    transcript.call(std::string("createConnection(") + kChatTag + ")");
    manager.createConnection(serviceHandle, ndk::SharedRefBase::make<ConnectionClient>(transcript), kChatTag, &info);
    transcript.expect("onConnectionEvent");

    OutgoingMessage message;
    message.buffers.push_back({OutgoingMessage::kBytesKey, {kOutgoing.begin(), kOutgoing.end()}});
    transcript.call(std::string("sendMessage(").append(kOutgoing).append(")"));
    info.connection->sendMessage(message, kMessage, &status);
    transcript.expect("onCommandStatus");

    transcript.modem("receives a SIP response");
    CM_INCOMING_MESSAGE incoming;
    incoming.bytes.assign(kIncoming.begin(), kIncoming.end());
    stage.modem.send(
        with(makeIndication(SimulatedModem::kSlot, IndicationType::kIncomingMessage, kModemHandle), incoming));
    transcript.expect("handleIncomingMessage");

    transcript.call("closeConnection()");
    manager.closeConnection(serviceHandle, info.connectionHandle, &status);
    transcript.require(status == StatusCode::kSuccess, "the connection to close");
    stage.modem.waitUntilIdle();
}

}  // namespace

void playConnectionManager(const Stage& stage) {
    Transcript& transcript = stage.transcript;
    transcript.heading("The connection manager");
    scriptModem(stage);
    const auto manager = binder::findService<IImsCmService>();
    transcript.require(manager != nullptr, "IImsCmService to be published");

    const auto client = ndk::SharedRefBase::make<ServiceClient>(transcript);
    ServiceListenerToken token;
    StatusCode status{};
    transcript.call(std::string("InitializeService(") + SimulatedModem::kIccId + ")");
    manager->InitializeService(SimulatedModem::kIccId, client, kInitialize, &token, &status);
    transcript.expect("onServiceReady");
    transcript.expect("onStatusChange");

    transcript.call("getConfiguration(auto-configuration)");
    manager->getConfiguration(client->handle, ConfigType::kAutoConfig, kConfiguration, &status);
    transcript.expect("onConfigurationChange");

    transcript.call("triggerRegistration()");
    manager->triggerRegistration(client->handle, kRegistration, &status);
    transcript.expect("onCommandStatus");

    exchangeMessages(stage, *manager, client->handle);

    transcript.call("closeService()");
    manager->closeService(client->handle, &status);
}
