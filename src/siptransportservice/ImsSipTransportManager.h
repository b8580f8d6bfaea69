// Makes a SIP transport service for each client of the factory, and keeps the latest of each slot until its client
// dies. Any thread may call.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "connection/LateAnswers.h"
#include "imsfactory/src/ImsCreatableImpl.h"
#include "imsfactory/src/SlotClientWatch.h"

class DaemonBaseImpl;
class ImsSipTransportServiceImpl;

// A process has one at a time. `loop` outlives the services, and the modem's proxy exists. What the services that
// are gone left awaiting from the modem, it awaits for them.
class ImsSipTransportManager final : public ImsCreatableImpl {
public:
    explicit ImsSipTransportManager(DaemonBaseImpl* loop);
    ~ImsSipTransportManager() override;

    // A new service. The slot's earlier one is no longer watched, and lives while its client holds it.
    std::shared_ptr<ndk::ICInterface> createInstance(const CreatableParams& params) override;

    static void sipTransportClientDied(void* cookie);
    void handleClientDied(void* cookie);

private:
    static const std::vector<std::string> mSupportedRcsSipVersions;
    static std::atomic<ImsSipTransportManager*> mImsSipTransportManager;

    std::map<uint32_t, std::shared_ptr<ImsSipTransportServiceImpl>> mServiceMap;  // guarded by the lock of mClients
    DaemonBaseImpl* const mLoop;
    const std::shared_ptr<connection::LateAnswers> mLateAnswers;  // shared with the services
    SlotClientWatch mClients{sipTransportClientDied};             // last, so that notices end before the services do
};
