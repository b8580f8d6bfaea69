#include "uce/Sweeper.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

#include "imsframework/DetachedThread.h"
#include "imsframework/ImsLog.h"

namespace uce {

namespace {

// Never destroyed: entries may end while the process ends.
struct Sweeps {
    std::mutex lock;  // guards the rest; held while a round runs
    std::set<Sweeper::Entry*> entries;
    bool threadStarted = false;
};

Sweeps& sweeps() {
    static auto* const all = new Sweeps;
    return *all;
}

// A process forked from this one has no sweep thread until its first entry starts one, and finds the lock free.
void forkPrepare() {
    sweeps().lock.lock();
}

void forkParent() {
    sweeps().lock.unlock();
}

void forkChild() {
    sweeps().threadStarted = false;
    sweeps().lock.unlock();
}

}  // namespace

void Sweeper::startLocked() {
    if (sweeps().threadStarted) {
        return;
    }
    sweeps().threadStarted = startDetachedThread<sweepForEver>(nullptr);
    if (!sweeps().threadStarted) {
        IMS_LOG(kError, "Sweeper: no thread could be started: lapsed waits are freed only by later calls");
    }
}

void Sweeper::sweepForEver(void* /*unused*/) {
    std::condition_variable never;
    std::unique_lock lock(sweeps().lock);
    for (;;) {
        never.wait_for(lock, std::chrono::milliseconds(kSweepMillis));
        for (const Entry* entry : sweeps().entries) {
            entry->mSweep();
        }
    }
}

Sweeper::Entry::Entry(std::function<void()> sweep) : mSweep(std::move(sweep)) {
    [[maybe_unused]] static const bool watchingForks = [] {
        if (pthread_atfork(forkPrepare, forkParent, forkChild) != 0) {
            IMS_LOG(kError, "Sweeper: a forked process may find the sweep lock taken");
            return false;
        }
        return true;
    }();
    const std::lock_guard lock(sweeps().lock);
    sweeps().entries.insert(this);
    startLocked();
}

Sweeper::Entry::~Entry() {
    const std::lock_guard lock(sweeps().lock);
    sweeps().entries.erase(this);
}

}  // namespace uce
