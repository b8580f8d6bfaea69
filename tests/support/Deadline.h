#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>

#include "support/Inbox.h"

// Runs `body` on a thread of its own and waits kPatience for it. One that is still running then is taken for a hang:
// the test process says what hung and exits with a failure, since the threads stuck in it can be neither joined nor
// left behind.
inline void finishesInTime(const char* what, std::function<void()> body) {
    std::packaged_task<void()> task(std::move(body));
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    if (done.wait_for(kPatience) != std::future_status::ready) {
        std::fprintf(stderr, "hung: %s\n", what);
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    runner.join();
}
