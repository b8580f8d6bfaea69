// The sweep thread, which frees what the capability services keep for a while (open requests, the user data and uris
// that their answers are to carry) once its wait has lapsed, whether or not anything else comes for it.
//
// One thread for the process, started with the first entry, which wakes every kSweepMillis and calls each entry's
// sweep in turn. A sweep calls no client, takes only the short lock of its own service and holds no reference to a
// service, so no service ends on this thread. An entry's end waits for a sweep of it under way: the service that
// owns it ends its entry before what the sweep reads, and with no lock held, for a sweep takes the lock of its own
// service while the sweep thread holds the sweeper's. So this thread waits for no lock of a thread that waits for it,
// and no close waits for it in a circle: a close waits for it only through an entry's end, made with no lock held.
#pragma once

#include <cstdint>
#include <functional>

#include "imsframework/SipTimers.h"

namespace uce {

class Sweeper {
public:
    // How often the sweep thread wakes: a wait that has lapsed is freed within this much more.
    static constexpr int64_t kSweepMillis = kSipTransactionTimeoutMillis / 8;

    // One thing that the sweep thread looks over, from its construction until its destruction. Any thread may make
    // or end one, with no lock held that `sweep` takes.
    class Entry {
    public:
        explicit Entry(std::function<void()> sweep);
        // Once it returns, the sweep thread is not inside `sweep` and will not call it again.
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

    private:
        friend class Sweeper;
        const std::function<void()> mSweep;
    };

private:
    // Starts the sweep thread unless it runs. With the entries' lock held.
    static void startLocked();
    static void sweepForEver(void* unused);
};

}  // namespace uce
