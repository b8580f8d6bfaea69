/*
 * Plays a client that opens a SIP connection with two feature tags, has one of them refused, runs
 * a short dialog and closes the connection. scriptModem first registers the modem's answers;
 * playSipTransport then gets the transport and session services from the factory and hands each of
 * them a listener. The listeners write what they receive into the transcript, where the scene
 * claims the expected callbacks by name. A missing callback or an unmet condition ends the
 * process.
 */
#include "aidl/factoryaidlservice.h"
#include "binder/BinderControl.h"
#include "host/Scenes.h"
#include "modem/Connections.h"

using namespace connectionaidlservice;
using namespace rcssipaidlservice;
using ndk::ScopedAStatus;

namespace {

constexpr uint64_t kModemHandle = 42;
constexpr const char* kRequestedTags = "+g.oma.sip-im;+g.example.game;";
// One of the two requested tags. The modem sends it back as the refused part, and
// SipClient::onConnectionCreated insists on exactly one refused tag, so a change here must keep
// the count at one.
constexpr const char* kRefusedTags = "+g.example.game;";
constexpr const char* kCallId = "call-1@example.com";
constexpr std::string_view kInvite = "INVITE sip:+15550100@example.com SIP/2.0";
constexpr std::string_view kAccepted = "SIP/2.0 200 OK";
constexpr const char* kOffer = "v=0\r\nc=IN IP4 192.0.2.1\r\nm=message 7394 TCP/MSRP *\r\n";
constexpr const char* kAnswer = "v=0\r\nc=IN IP4 192.0.2.2\r\nm=message 8493 TCP/MSRP *\r\n";

// The client's correlation values.
enum UserData : int32_t { kConnection = 1, kMessage, kTransaction };

// Both listeners end up here. A failed command ends the process; a successful one gives, for
// kMessage, the text "success, userData 2".
ScopedAStatus showCommandStatus(Transcript& transcript, SipTransportStatusCode status, int32_t userData) {
    transcript.require(status == SipTransportStatusCode::kSuccess, "the command to succeed");
    return transcript.callback("onCommandStatus", "success, userData " + number(userData));
}

class TransportClient final : public BnSipTransportListener {
public:
    explicit TransportClient(Transcript& transcript) : mTranscript(transcript) {}

    ScopedAStatus onStatusChange(ServiceStatus status) override {
        return mTranscript.callback("onStatusChange", status == ServiceStatus::kAvailable ? "available" : "gone");
    }
    ScopedAStatus onCommandStatus(SipTransportStatusCode status, int32_t userData) override {
        return showCommandStatus(mTranscript, status, userData);
    }
    ScopedAStatus onConfigurationChange(const ConfigData& /*config*/) override {
        return mTranscript.callback("onConfigurationChange");
    }

private:
    Transcript& mTranscript;
};

class SipClient final : public BnSipConnectionListener {
public:
    explicit SipClient(Transcript& transcript) : mTranscript(transcript) {}

    ScopedAStatus onConnectionCreated(SipTransportStatusCode status, const std::vector<FeatureTagData>& tags) override {
        // Checked before `tags.front()` below, which must not be called on an empty vector.
        mTranscript.require(status == SipTransportStatusCode::kSuccess && tags.size() == 1, "one refused tag");
        return mTranscript.callback("onConnectionCreated", "without " + tags.front().featureTag);
    }
    ScopedAStatus onDestroyed(int32_t /*status*/, ReasonCode reason) override {
        return mTranscript.callback("onDestroyed", "reason " + number(reason));
    }
    ScopedAStatus handleIncomingMessage(const std::vector<uint8_t>& message) override {
        return mTranscript.callback("handleIncomingMessage", std::string(message.begin(), message.end()));
    }
    ScopedAStatus onCommandStatus(SipTransportStatusCode status, int32_t userData) override {
        return showCommandStatus(mTranscript, status, userData);
    }
    ScopedAStatus onConnectionEvent(const EventData& event) override {
        return mTranscript.callback("onConnectionEvent", number(event.event));
    }

private:
    Transcript& mTranscript;
};

class SessionSubscriber final : public BnSessionListener {
public:
    explicit SessionSubscriber(Transcript& transcript) : mTranscript(transcript) {}

    ScopedAStatus onSessionActive(const std::string& callId, const std::vector<SessionInfo>& sessions) override {
        mTranscript.require(sessions.size() == 1, "one media session");
        std::string carried = callId;
        for (const SessionParamInfo& end : sessions.front().ends) {
            carried += ", " + end.ipAddresses.front() + ":" + number(end.ports.front());
        }
        return mTranscript.callback("onSessionActive", carried);
    }
    ScopedAStatus onSessionClosed(const std::string& callId) override {
        return mTranscript.callback("onSessionClosed", callId);
    }

private:
    Transcript& mTranscript;
};

// The handlers stay in the modem after this call. They hold copies of `stage`, which is two
// references, so what it refers to must live on, but the caller's Stage need not.
void scriptModem(const Stage& stage) {
    // A response that also carries the connection handle, which the modem's default answer does
    // not.
    const auto accept = [stage](const RcsIpcMessage& request) {
        stage.modem.send(with(responseTo(request), kModemHandle));
    };
    stage.modem.on(ClientCmdId::kVerifyFeatureTags, [stage](const RcsIpcMessage& request) {
        stage.transcript.modem(std::string("refuses ") + kRefusedTags);
        stage.modem.send(with(responseTo(request), std::string(kRefusedTags)));
    });
    stage.modem.on(ClientCmdId::kCreateConnection, [stage, accept](const RcsIpcMessage& request) {
        stage.transcript.modem("opens a connection for " + request.record<CreateConnectionCommand>()->featureTags);
        accept(request);
    });
    stage.modem.on(ClientCmdId::kSendMessage, [stage, accept](const RcsIpcMessage& request) {
        // The command is answered first; the SIP reply then comes as an indication with the same
        // handle, 42, as the response gave.
        accept(request);
        CM_INCOMING_MESSAGE reply;
        reply.bytes.assign(kAccepted.begin(), kAccepted.end());
        stage.modem.send(
            with(makeIndication(SimulatedModem::kSlot, IndicationType::kIncomingMessage, kModemHandle), reply));
    });
    stage.modem.on(ClientCmdId::kCloseTransaction, accept);
}

// `status` is handed to each call but not looked at: the scene judges the outcome by the callbacks
// it waits for.
void playDialog(Transcript& transcript, ISipConnection& connection) {
    SipTransportStatusCode status{};
    transcript.call("sendMessage(" + std::string(kInvite) + ")");
    connection.sendMessage({{}, {kInvite.begin(), kInvite.end()}}, kMessage, &status);
    transcript.expect("onCommandStatus");
    transcript.expect("handleIncomingMessage");

    transcript.call("updateSessionContent(offer, answer)");
    connection.updateSessionContent(
        kCallId, {{static_cast<int32_t>(PeerInfo::kOther), kOffer}, {static_cast<int32_t>(PeerInfo::kPeer), kAnswer}},
        &status);
    transcript.expect("onSessionActive");

    transcript.call("closeTransaction(" + std::string(kCallId) + ")");
    connection.closeTransaction(kCallId, kTransaction, &status);
    // These two may come in either order, as `expect` searches by name among all unclaimed
    // callbacks.
    transcript.expect("onSessionClosed");
    transcript.expect("onCommandStatus");
}

}  // namespace

void playSipTransport(const Stage& stage) {
    Transcript& transcript = stage.transcript;
    transcript.heading("SIP transport and media sessions");
    // Before the first service call, so that no scripted command meets the modem's default answer,
    // which carries neither handle nor refused tags.
    scriptModem(stage);
    const auto factory = binder::findService<factoryaidlservice::IImsFactory>();
    factoryaidlservice::ResultStatus result{};

    transcript.call("createRcsSipTransportService(slot 1)");
    std::shared_ptr<ISipTransportService> transport;
    factory->createRcsSipTransportService(SimulatedModem::kSlot, ndk::SharedRefBase::make<TransportClient>(transcript),
                                          &result, &transport);
    transcript.require(transport != nullptr, "a SIP transport service");
    transcript.expect("onStatusChange");

    transcript.call("createConnectionService(slot 1)");
    std::shared_ptr<IConnectionService> sessions;
    factory->createConnectionService(SimulatedModem::kSlot, &result, &sessions);
    transcript.require(sessions != nullptr, "a session service");
    transcript.call("subscribeForSessionUpdate()");
    StatusCode subscribed{};
    // Subscribed ahead of the dialog, whose updateSessionContent step waits for onSessionActive
    // from this listener.
    sessions->subscribeForSessionUpdate(ndk::SharedRefBase::make<SessionSubscriber>(transcript), &subscribed);

    transcript.call("createConnection(" + std::string(kRequestedTags) + ")");
    // Filled in by createConnection. The dialog needs its `connection`, and closeConnection its
    // `handle`.
    SipConnectionInfo info;
    SipTransportStatusCode status{};
    transport->createConnection(ndk::SharedRefBase::make<SipClient>(transcript), kRequestedTags, kConnection, &info,
                                &status);
    transcript.expect("onConnectionCreated");

    playDialog(transcript, *info.connection);

    transcript.call("closeConnection()");
    transport->closeConnection(info.handle, ReasonCode::kUnspecified, kConnection, &status);
    transcript.expect("onDestroyed");
    stage.modem.waitUntilIdle();
}
