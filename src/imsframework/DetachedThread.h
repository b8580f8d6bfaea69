#pragma once

#include <pthread.h>

// Runs `Body(argument)` on a detached thread. False when no thread could be started, which `std::thread` could
// only report by throwing.
template <void (*Body)(void*)>
[[nodiscard]] bool startDetachedThread(void* argument) {
    const auto entry = [](void* passed) -> void* {
        Body(passed);
        return nullptr;
    };
    pthread_t thread;
    if (pthread_create(&thread, nullptr, entry, argument) != 0) {
        return false;
    }
    pthread_detach(thread);
    return true;
}
