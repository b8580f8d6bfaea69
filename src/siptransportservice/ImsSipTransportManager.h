// Makes a SIP transport service for each client of the factory, and keeps the latest of each slot until its client
// dies. Any thread may call.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "connection/ClientShares.h"
#include "connection/LateAnswers.h"
#include "imsfactory/src/ImsCreatableImpl.h"
#include "imsfactory/src/SlotClientWatch.h"

class DaemonBaseImpl;
class ImsSipTransportServiceImpl;

// A process has one at a time. `loop` outlives the services, and the modem's proxy exists. What the services that
// are gone left awaiting from the modem, it awaits for them.
class ImsSipTransportManager final : public ImsCreatableImpl {
public:
    // Each client's share, over both slots: an app needs one service a slot, and may replace it. A service counts
    // while it lives, and after while the answers that its connections await may still come.
    static constexpr size_t kServicesPerClient = 4;

    explicit ImsSipTransportManager(DaemonBaseImpl* loop);
    ~ImsSipTransportManager() override;

    // A new service, on the binder thread of the factory's call. The slot's earlier one is no longer watched, and
    // lives while its client holds it. Null, with a log line, for a client that holds its share.
    std::shared_ptr<ndk::ICInterface> createInstance(const CreatableParams& params) override;

    static void sipTransportClientDied(void* cookie);
    void handleClientDied(void* cookie);

private:
    static const std::vector<std::string> mSupportedRcsSipVersions;
    static std::atomic<ImsSipTransportManager*> mImsSipTransportManager;

    std::map<uint32_t, std::shared_ptr<ImsSipTransportServiceImpl>> mServiceMap;  // guarded by the lock of mClients
    DaemonBaseImpl* const mLoop;
    const std::shared_ptr<connection::LateAnswers> mLateAnswers;  // shared with the services
    connection::ClientShares mShares{kServicesPerClient};
    SlotClientWatch mClients{sipTransportClientDied};  // last, so that notices end before the services do
};
