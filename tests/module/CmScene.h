// A connection-manager client of the started module's SIM, through its binder interfaces.
#pragma once

#include <memory>
#include <vector>

#include "aidl/imscmaidlservice/Service.h"
#include "module/StartedModule.h"
#include "support/CmClients.h"

namespace scene {

// A client with a service of the SIM, whose first calls have been heard, and the connections that the modem made
// for it.
struct CmClient {
    CmClient(ModemControl& modem, const std::shared_ptr<imscmaidlservice::IImsCmService>& manager) : manager(manager) {
        manager->InitializeService(kIccId, owner, 0, &token, &status);
        settle(modem);
        owner->calls.take();
    }

    // A connection that the modem makes as `modemHandle`.
    void connect(ModemControl& modem, uint64_t modemHandle) {
        imscmaidlservice::ConnectionInfo& info = connections.emplace_back();
        users.push_back(make<CmConnectionClient>());
        manager->createConnection(owner->handle, users.back(), "tag", &info);
        for (const RcsIpcMessage& creation : takeRequests(modem, ClientCmdId::kCreateConnection)) {
            modem.deliver(with(responseTo(creation), modemHandle));
        }
        EXPECT_EQ(users.back()->calls.take(), Calls{"onConnectionEvent 6 tag"});
    }

    const std::shared_ptr<imscmaidlservice::IImsCmService> manager;
    const std::shared_ptr<CmServiceClient> owner = make<CmServiceClient>();
    std::vector<imscmaidlservice::ConnectionInfo> connections;
    std::vector<std::shared_ptr<CmConnectionClient>> users;
    imscmaidlservice::ServiceListenerToken token;
    imscmaidlservice::StatusCode status{};
};

}  // namespace scene
