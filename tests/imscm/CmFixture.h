#pragma once

#include <string>
#include <vector>

#include "imscm/ImsCmServiceImpl.h"
#include "imsframework/ModemValues.h"
#include "support/CmClients.h"
#include "support/ServiceFixture.h"

using namespace imscmaidlservice;
using Lines = std::vector<std::string>;
using Handles = std::vector<uint64_t>;

class CmFixture : public ServiceFixture {
protected:
    struct OpenConnection : ConnectionInfo {
        std::shared_ptr<CmConnectionClient> client = ndk::SharedRefBase::make<CmConnectionClient>();
    };

    static std::shared_ptr<CmServiceClient> newClient() { return ndk::SharedRefBase::make<CmServiceClient>(); }

    // A client whose service is ready, with nothing recorded yet.
    std::shared_ptr<CmServiceClient> open(const char* iccId = kIccId1) {
        auto client = newClient();
        manager->InitializeService(iccId, client, 0, &token, &status);
        loop.drain();
        client->calls.take();
        return client;
    }

    // A connection for "tag" that the modem has accepted, with nothing recorded yet.
    OpenConnection connect(const CmServiceClient& service, uint64_t modemHandle) {
        OpenConnection opened;
        manager->createConnection(service.handle, opened.client, "tag", &opened);
        modem.deliver(with(responseTo(onlyRequest()), modemHandle));
        opened.client->calls.take();
        return opened;
    }

    RcsIpcMessage onlyRequest() {
        const std::vector<RcsIpcMessage> requests = modem.takeRequests();
        EXPECT_EQ(requests.size(), 1U);
        return requests.empty() ? RcsIpcMessage() : requests.front();
    }

    // The command of the only request, which must be as described.
    template <typename Command>
    Command sentCommand(ClientCmdId id, eInstanceID2 instance, int64_t userData) {
        const RcsIpcMessage request = expectRequest(id, instance, userData);
        const auto* command = request.record<Command>();
        EXPECT_NE(command, nullptr);
        return command != nullptr ? *command : Command();
    }

    RcsIpcMessage expectRequest(ClientCmdId id, eInstanceID2 instance, int64_t userData) {
        const RcsIpcMessage request = onlyRequest();
        EXPECT_EQ(request.getClientCmdId(), id);
        EXPECT_EQ(request.getInstanceId(), instance);
        // A trigger carries the number of its service above the client's value, a creation its own number above the
        // local handle.
        const bool numbered = id == ClientCmdId::kTriggerRegistration || id == ClientCmdId::kTriggerDeregistration ||
                              id == ClientCmdId::kTriggerRegRestoration || id == ClientCmdId::kTriggerAcsRequest ||
                              id == ClientCmdId::kCreateConnection;
        const void* const sent = request.getUserData();
        EXPECT_EQ(numbered ? clientUserData(sent) : fromUserData(sent), userData);
        return request;
    }

    // The modem handles of the close requests among those since the last look.
    Handles closedHandles() {
        Handles handles;
        for (const RcsIpcMessage& request : modem.takeRequests()) {
            if (const auto* command = request.record<CloseConnectionCommand>()) {
                handles.push_back(command->modemHandle);
            }
        }
        return handles;
    }

    bool isOpen(const CmServiceClient& service) {
        manager->triggerRegistration(service.handle, 0, &status);
        modem.takeRequests();
        return status == StatusCode::kSuccess;
    }

    // Whether the last call failed, and sent nothing. Ready for the next call.
    bool refused() {
        return std::exchange(status, StatusCode::kOther) == StatusCode::kFailure && modem.takeRequests().empty();
    }

    std::shared_ptr<ImsCmServiceImpl> manager = ndk::SharedRefBase::make<ImsCmServiceImpl>(&loop, modem.proxy(), false);
    ServiceListenerToken token;
    StatusCode status = StatusCode::kOther;
};
