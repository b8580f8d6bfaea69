#pragma once

#include "imsframework/DaemonBaseImpl.h"

// An event loop that runs only when the test says so, on the test's thread.
class ManualLoop : public DaemonBaseImpl {
public:
    ManualLoop() { DaemonBaseImpl::initialize(); }

    // Runs every queued event, and those that they post.
    void drain() { readQueue(); }
};
