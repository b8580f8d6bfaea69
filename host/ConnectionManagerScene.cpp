#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "aidl/imscmaidlservice/Service.h"
#include "binder/BinderControl.h"
#include "host/Scenes.h"
#include "modem/Connections.h"

using namespace imscmaidlservice;
using ndk::ScopedAStatus;

namespace {

constexpr uint64_t kModemHandle = 77;  // of the first connection; each further one gets the next number
constexpr const char* kChatTag = "+g.oma.sip-im";
constexpr std::string_view kOutgoing = "MESSAGE sip:+15550100@example.com SIP/2.0";
constexpr std::string_view kIncoming = "SIP/2.0 200 OK";

// The client's correlation values.
enum UserData : int32_t { kInitialize = 1, kConfiguration, kRegistration, kMessage };

std::string outcome(StatusCode status, int32_t userData) {
    return "status " + number(status) + ", userData " + number(userData);
}

// The modem handles of the connections that the modem has closed, in order. Any thread may call.
class ClosedConnections {
public:
    void add(uint64_t modemHandle) {
        const std::lock_guard lock(mMutex);
        mHandles.push_back(modemHandle);
        mChanged.notify_all();
    }

    // Waits a while for `count` closes in all, and returns the handles closed by then.
    std::vector<uint64_t> waitFor(size_t count) {
        constexpr std::chrono::seconds kPatience{10};
        std::unique_lock lock(mMutex);
        mChanged.wait_for(lock, kPatience, [&] { return mHandles.size() >= count; });
        return mHandles;
    }

private:
    std::mutex mMutex;  // guards mHandles
    std::condition_variable mChanged;
    std::vector<uint64_t> mHandles;
};

// The modem's handlers use it as long as the process lives.
ClosedConnections& closedConnections() {
    static auto* const closed = new ClosedConnections;
    return *closed;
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
    stage.modem.on(ClientCmdId::kCreateConnection, [stage](const RcsIpcMessage& request) {
        static std::atomic<uint64_t> nextHandle = kModemHandle;
        stage.modem.send(with(responseTo(request), nextHandle++));
    });
    stage.modem.on(ClientCmdId::kSendMessage, [stage](const RcsIpcMessage& request) {
        stage.modem.send(with(responseTo(request), request.record<SendMessageCommand>()->modemHandle));
    });
    stage.modem.on(ClientCmdId::kCloseConnection, [stage](const RcsIpcMessage& request) {
        const uint64_t modemHandle = request.record<CloseConnectionCommand>()->modemHandle;
        stage.transcript.modem("closes connection " + number(modemHandle));
        closedConnections().add(modemHandle);
        stage.modem.send(responseTo(request));
    });
}

// Opens a chat connection, which the modem accepts.
ConnectionInfo openConnection(Transcript& transcript, IImsCmService& manager, int64_t serviceHandle) {
    ConnectionInfo info;
    transcript.call(std::string("createConnection(") + kChatTag + ")");
    manager.createConnection(serviceHandle, ndk::SharedRefBase::make<ConnectionClient>(transcript), kChatTag, &info);
    transcript.expect("onConnectionEvent");
    return info;
}

std::shared_ptr<ServiceClient> initialize(Transcript& transcript, IImsCmService& manager) {
    const auto client = ndk::SharedRefBase::make<ServiceClient>(transcript);
    ServiceListenerToken token;
    StatusCode status{};
    transcript.call(std::string("InitializeService(") + SimulatedModem::kIccId + ")");
    manager.InitializeService(SimulatedModem::kIccId, client, kInitialize, &token, &status);
    transcript.expect("onServiceReady");
    transcript.expect("onStatusChange");
    return client;
}

void exchangeMessages(const Stage& stage, IImsCmService& manager, int64_t serviceHandle) {
    Transcript& transcript = stage.transcript;
    StatusCode status{};
    const ConnectionInfo info = openConnection(transcript, manager, serviceHandle);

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
    transcript.require(closedConnections().waitFor(1) == std::vector{kModemHandle}, "the modem to close it");
}

// A second client dies with a connection open: the modem closes that one and keeps the survivor's.
void loseAClient(const Stage& stage, IImsCmService& manager, int64_t survivorHandle) {
    Transcript& transcript = stage.transcript;
    const ConnectionInfo kept = openConnection(transcript, manager, survivorHandle);
    const auto dying = initialize(transcript, manager);
    openConnection(transcript, manager, dying->handle);

    transcript.call("(the second client dies)");
    binder::kill(*dying);
    const std::vector<uint64_t> closed = closedConnections().waitFor(2);
    transcript.require(closed == std::vector{kModemHandle, kModemHandle + 2}, "the dead client's connection to close");

    StatusCode status{};
    transcript.call("closeConnection()");
    manager.closeConnection(survivorHandle, kept.connectionHandle, &status);
    transcript.require(status == StatusCode::kSuccess, "the survivor's connection to stay open until then");
    transcript.require(closedConnections().waitFor(3).back() == kModemHandle + 1, "the modem to close it");
}

}  // namespace

void playConnectionManager(const Stage& stage) {
    Transcript& transcript = stage.transcript;
    transcript.heading("The connection manager");
    scriptModem(stage);
    const auto manager = binder::findService<IImsCmService>();
    transcript.require(manager != nullptr, "IImsCmService to be published");
    const auto client = initialize(transcript, *manager);
    StatusCode status{};

    transcript.call("getConfiguration(auto-configuration)");
    manager->getConfiguration(client->handle, ConfigType::kAutoConfig, kConfiguration, &status);
    transcript.expect("onConfigurationChange");

    transcript.call("triggerRegistration()");
    manager->triggerRegistration(client->handle, kRegistration, &status);
    transcript.expect("onCommandStatus");

    exchangeMessages(stage, *manager, client->handle);
    loseAClient(stage, *manager, client->handle);

    transcript.call("closeService()");
    manager->closeService(client->handle, &status);
}
