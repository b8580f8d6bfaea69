// What the modem sends the connection services, through the started module: the connection manager in this process
// and, in a twin process, the SIP transport and session services of single registration. A line of the input each:
//
//   c TAGS                       a connection is asked for with these feature tags
//   a N STATUS VALUE             the modem answers the Nth request it has not answered, with a handle or a text
//   r COMMAND STATUS USERDATA VALUE...   an answer that the modem makes up
//   i TYPE USERDATA INSTANCE VALUE...    an indication, whose records take their fields from the values in turn
//   s N                          the client's commands on its Nth connection
//   x N                          the client closes its Nth connection; its listener hears nothing from then on
//   t                            the service's triggers
//
// Numbers are decimal. What an input opened is closed at its end, and the link to the modem is lost then too.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "aidl/factoryaidlservice.h"
#include "aidl/imscmaidlservice/Service.h"
#include "aidl/rcssipaidlservice/Transport.h"
#include "android/properties.h"
#include "binder/BinderControl.h"
#include "fuzz/Fuzzing.h"
#include "host/HostDaemon.h"
#include "imsframework/TextFields.h"
#include "modem/Configuration.h"
#include "modem/Connections.h"
#include "modem/ModemControl.h"
#include "support/CmClients.h"
#include "support/SessionClient.h"
#include "support/SipClients.h"

namespace {

constexpr eInstanceID2 kInstance = 1;
constexpr const char* kIccId = "sim1";
constexpr size_t kMostLines = 64;
constexpr size_t kMostConnections = 16;

// The words of one line, read as texts and as numbers, in turn and again from the start when they run out.
class Values {
public:
    explicit Values(std::string_view line) {
        while (!line.empty()) {
            mWords.emplace_back(takeField(line, ' '));
        }
    }

    std::string text() { return mWords.empty() ? std::string() : mWords[mNext++ % mWords.size()]; }
    uint64_t number() { return std::strtoull(text().c_str(), nullptr, 10); }
    template <typename Field>
    Field as() {
        return static_cast<Field>(number());
    }
    std::vector<uint8_t> bytes() {
        const std::string word = text();
        return {word.begin(), word.end()};
    }

private:
    std::vector<std::string> mWords;
    size_t mNext = 0;
};

// Attaches a record of every kind that an indication or answer of the connection family may carry.
template <typename Message>
void attachRecords(Message& message, Values& values) {
    message.attach(values.number());
    message.attach(values.text());
    message.setBufferData(values.bytes());
    message.attach(RCS_IPC_CONNECTION_EVENT{values.as<uint8_t>(), values.as<uint16_t>(), values.text(),
                                            values.as<uint8_t>(), values.as<uint8_t>()});
    message.attach(CM_INCOMING_MESSAGE{values.bytes(), values.text(), values.as<uint8_t>()});
    message.attach(RCS_IPC_GET_CONFIGURATION_COPY{values.as<RCS_IPC_GET_CONFIGURATION_COPY::Type>()});
    RCS_IPC_USER_CONFIG_COPY user;
    user.key1001 = values.as<uint16_t>();
    user.key1012 = values.as<uint8_t>();
    user.key1003 = values.text();
    message.attach(user);
    RCS_IPC_DEVICE_CONFIG_COPY device;
    device.key2001 = values.as<uint8_t>();
    device.key2007 = values.as<uint16_t>();
    device.key2006 = values.text();
    message.attach(device);
    message.attach(AutoConfigDocument{values.as<uint8_t>(), values.as<uint16_t>(), values.bytes()});
    message.attach(RCS_IPC_ACS_CONNECTION_STATUS{values.as<uint16_t>()});
    message.attach(CM_ACS_ERROR_RESPONSE{values.as<uint16_t>(), values.text()});
    message.attach(RegistrationState{
        values.as<RegistrationState::Status>(), values.as<uint16_t>(), values.text(), {values.text(), values.text()}});
}

// A client's connection, whose listener must hear nothing once its close has returned.
template <typename Listener, typename Info>
struct Connection {
    Connection() {
        listener->onCall = [closed = closed](const std::string& /*call*/) {
            require(!*closed, "a connection's listener hears nothing once its close has returned");
        };
    }

    std::shared_ptr<Listener> listener = ndk::SharedRefBase::make<Listener>();
    std::shared_ptr<std::atomic<bool>> closed = std::make_shared<std::atomic<bool>>(false);
    Info info;
};

// One mode's client of the started module.
class Client {
public:
    explicit Client(HostDaemon& daemon) : mDaemon(daemon) {}
    virtual ~Client() = default;

    void handle(std::string_view input) {
        mDaemon.modem().takeRequests();
        for (size_t lines = 0; !input.empty() && lines < kMostLines; ++lines) {
            handleLine(takeField(input, '\n'));
        }
        closeAll();
        RcsIpcIndication linkDown = makeIndication(kInstance, IndicationType::kLinkLocalStatus);
        linkDown.setBufferData({0});
        deliver(std::move(linkDown));
        mDaemon.modem().takeRequests();
        mPending.clear();
    }

protected:
    virtual void create(const std::string& featureTags) = 0;
    virtual void command(size_t connection) = 0;
    virtual void close(size_t connection) = 0;
    virtual void trigger() = 0;
    virtual size_t connectionCount() const = 0;
    virtual void closeAll() = 0;

    template <typename Message>
    void deliver(Message message) {
        mDaemon.modem().deliver(std::move(message));
        mDaemon.waitForMainLoop();
    }

    HostDaemon& mDaemon;

private:
    void handleLine(std::string_view line) {
        const std::string_view kind = takeField(line, ' ');
        Values values(line);
        for (RcsIpcMessage& request : mDaemon.modem().takeRequests()) {
            mPending.push_back(std::move(request));
        }
        if (kind == "c" && connectionCount() < kMostConnections) {
            create(std::string(line));
        } else if (kind == "a" && !mPending.empty()) {
            const size_t index = values.number() % mPending.size();
            RcsIpcResponse response = responseTo(mPending[index], values.as<uint16_t>());
            mPending.erase(mPending.begin() + static_cast<std::ptrdiff_t>(index));
            attachRecords(response, values);
            deliver(std::move(response));
        } else if (kind == "r") {
            const auto id = values.as<ClientCmdId>();
            const auto status = values.as<uint16_t>();
            RcsIpcResponse response = makeResponse(kInstance, id, status, static_cast<int64_t>(values.number()));
            attachRecords(response, values);
            deliver(std::move(response));
        } else if (kind == "i") {
            const auto type = values.as<IndicationType>();
            const auto userData = static_cast<int64_t>(values.number());
            RcsIpcIndication indication = makeIndication(values.as<eInstanceID2>(), type, userData);
            attachRecords(indication, values);
            deliver(std::move(indication));
        } else if (kind == "s" && connectionCount() != 0) {
            command(values.number() % connectionCount());
        } else if (kind == "x" && connectionCount() != 0) {
            close(values.number() % connectionCount());
        } else if (kind == "t") {
            trigger();
        }
        mDaemon.waitForMainLoop();
    }

    std::vector<RcsIpcMessage> mPending;  // the requests not answered yet, oldest first
};

// The connection manager, outside single registration.
class ManagerClient final : public Client {
public:
    using StatusCode = imscmaidlservice::StatusCode;
    using CmConnection = Connection<CmConnectionClient, imscmaidlservice::ConnectionInfo>;

    explicit ManagerClient(HostDaemon& daemon) : Client(daemon) {}

private:
    void open() {
        if (mOwner != nullptr) {
            return;
        }
        mOwner = ndk::SharedRefBase::make<CmServiceClient>();
        imscmaidlservice::ServiceListenerToken token;
        StatusCode status{};
        mManager->InitializeService(kIccId, mOwner, 0, &token, &status);
        mDaemon.waitForMainLoop();
    }

    void create(const std::string& featureTags) override {
        open();
        CmConnection& connection = mConnections.emplace_back();
        mManager->createConnection(mOwner->handle, connection.listener, featureTags, &connection.info);
    }

    void command(size_t index) override {
        const auto& connection = mConnections[index].info.connection;
        if (connection == nullptr) {
            return;
        }
        StatusCode status{};
        connection->sendMessage({{{4001, "a"}}, {{imscmaidlservice::OutgoingMessage::kBytesKey, {'x'}}}}, 1, &status);
        connection->closeTransaction("call", 2, &status);
        connection->closeAllTransactions(3, &status);
        connection->setStatus("tag", 1, &status);
    }

    void close(size_t index) override {
        StatusCode status{};
        mManager->closeConnection(mOwner->handle, mConnections[index].info.connectionHandle, &status);
        *mConnections[index].closed = true;
    }

    void trigger() override {
        open();
        StatusCode status{};
        mManager->triggerRegistration(mOwner->handle, 1, &status);
        mManager->getConfiguration(mOwner->handle, imscmaidlservice::ConfigType{0}, 2, &status);
        mManager->triggerACSRequest(mOwner->handle, imscmaidlservice::AutoconfigTriggerReason{0}, 3, &status);
    }

    size_t connectionCount() const override { return mConnections.size(); }

    void closeAll() override {
        for (size_t index = 0; index < mConnections.size(); ++index) {
            close(index);
        }
        if (mOwner != nullptr) {
            StatusCode status{};
            mManager->closeService(mOwner->handle, &status);
            mDaemon.waitForMainLoop();
        }
        mConnections.clear();
        mOwner.reset();
    }

    const std::shared_ptr<imscmaidlservice::IImsCmService> mManager =
        binder::findService<imscmaidlservice::IImsCmService>();
    std::shared_ptr<CmServiceClient> mOwner;
    std::vector<CmConnection> mConnections;
};

// The SIP transport and session services of single registration.
class TransportClient final : public Client {
public:
    using Status = rcssipaidlservice::SipTransportStatusCode;
    using SipConnection = Connection<SipConnectionClient, rcssipaidlservice::SipConnectionInfo>;

    explicit TransportClient(HostDaemon& daemon) : Client(daemon) {
        factoryaidlservice::ResultStatus result{};
        std::shared_ptr<connectionaidlservice::IConnectionService> sessions;
        mFactory->createConnectionService(kInstance, &result, &sessions);
        connectionaidlservice::StatusCode subscribed{};
        sessions->subscribeForSessionUpdate(mSubscriber, &subscribed);
    }

private:
    void open() {
        if (mService != nullptr) {
            return;
        }
        mOwner = ndk::SharedRefBase::make<SipTransportClient>();
        factoryaidlservice::ResultStatus result{};
        mFactory->createRcsSipTransportService(kInstance, mOwner, &result, &mService);
        mDaemon.waitForMainLoop();
    }

    void create(const std::string& featureTags) override {
        open();
        SipConnection& connection = mConnections.emplace_back();
        Status status{};
        mService->createConnection(connection.listener, featureTags, 0, &connection.info, &status);
    }

    void command(size_t index) override {
        const auto& connection = mConnections[index].info.connection;
        if (connection == nullptr) {
            return;
        }
        Status status{};
        connection->updateSessionContent("call", {{1, sdpWithPort(5004)}}, &status);
        connection->sendMessage({{{4001, "a"}}, {'x'}}, 1, &status);
        connection->closeTransaction("call", 2, &status);
        connection->closeAllTransactions(3, &status);
        connection->setStatus("tag;", rcssipaidlservice::RcsSessionStatus{1}, 4, &status);
    }

    void close(size_t index) override {
        Status status{};
        mService->closeConnection(mConnections[index].info.handle, rcssipaidlservice::ReasonCode{}, 0, &status);
        *mConnections[index].closed = true;
    }

    void trigger() override {
        open();
        Status status{};
        mService->triggerRegistration(1, &status);
        mService->triggerRegRestoration({{{3001, "reason"}, {3002, "403"}}}, 2, &status);
    }

    size_t connectionCount() const override { return mConnections.size(); }

    void closeAll() override {
        for (size_t index = 0; index < mConnections.size(); ++index) {
            close(index);
        }
        mConnections.clear();
        mService.reset();
        mOwner.reset();
        mDaemon.waitForMainLoop();
        mSubscriber->calls.take();
    }

    const std::shared_ptr<factoryaidlservice::IImsFactory> mFactory =
        binder::findService<factoryaidlservice::IImsFactory>();
    const std::shared_ptr<SessionClient> mSubscriber = ndk::SharedRefBase::make<SessionClient>();
    std::shared_ptr<SipTransportClient> mOwner;
    std::shared_ptr<rcssipaidlservice::ISipTransportService> mService;
    std::vector<SipConnection> mConnections;
};

// The module started in `singleReg` mode, with one SIM, and its client.
std::unique_ptr<Client> startClient(bool singleReg) {
    HostDaemon* const daemon = HostDaemon::start(singleReg);
    require(daemon != nullptr, "the module starts");
    daemon->modem().insertSim(kInstance, kIccId);
    if (singleReg) {
        return std::make_unique<TransportClient>(*daemon);
    }
    return std::make_unique<ManagerClient>(*daemon);
}

// The twin, in single registration; it says when it is done.
std::string handleInSingleRegistration(std::string_view input) {
    static Client* const client = [] {
        property_set("vendor.ims.logging", kLoggingMode);
        property_set("ro.debuggable", "1");
        return startClient(true).release();
    }();
    client->handle(input);
    return "done";
}

}  // namespace

// The diagnostics channel alone, whose lines go nowhere.
const char kLoggingMode[] = "2";

void beforeLogging() {
    startTwin(handleInSingleRegistration);
}

void fuzz(std::string_view input) {
    static Client* const client = startClient(false).release();
    sendToTwin(input);
    client->handle(input);
    twinOutcome();
}
