#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "host/Scenes.h"

// Has the modem play a presence server from now on: it accepts every PUBLISH, and follows the SUBSCRIBE for a list
// with one gzipped NOTIFY that describes each contact. For the scene's thread.
class PresenceServer {
public:
    explicit PresenceServer(const Stage& stage);

    // Ends the process unless the module has accepted the NOTIFY.
    void requireNotifyAccepted() const;

private:
    const Stage mStage;
    const std::shared_ptr<std::atomic<uint16_t>> mAnswer;  // shared with a handler that outlives this object
};
