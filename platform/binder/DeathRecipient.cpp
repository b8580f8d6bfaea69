/*
 * Delivers a callback to each linked recipient when a binder is killed. A link waits in
 * `mWatching`, `kill` moves it to `mDue`, and a single thread takes it from there into `mRunning`
 * while its callback runs. One mutex guards all three places, and `mChanged` announces every move
 * that somebody may be waiting for. The C functions at the end are thin wrappers around this
 * shared `Links` object.
 */
#include "binder/DeathRecipient.h"

#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

#include "binder/BinderControl.h"

struct AIBinder_DeathRecipient {
    AIBinder_DeathRecipient_onBinderDied onDied;
};

namespace {

struct Link {
    const AIBinder* binder;  // only compared; null once it is destroyed
    const AIBinder_DeathRecipient* recipient;
    void* cookie;

    bool operator==(const Link&) const = default;
};

// Every link of the process, and the thread that delivers their notices.
class Links {
public:
    // Never destroyed, like its thread.
    static Links& instance() {
        static auto* const links = new Links;
        return *links;
    }

    binder_status_t add(const Link& link) {
        const std::lock_guard lock(mMutex);
        // Checked under the mutex that `kill` holds while it sets the flag, so a link is either
        // listed in time to be moved or refused here; none is left waiting for a death that has
        // passed.
        if (link.binder->dead) {
            return STATUS_DEAD_OBJECT;
        }
        mWatching.push_back(link);
        return STATUS_OK;
    }

    // Returns the number of links ended.
    template <typename Predicate>
    size_t end(Predicate matches) {
        std::unique_lock lock(mMutex);
        // Counts only links whose notice has not started. For one that is being delivered,
        // `AIBinder_unlinkToDeath` waits below and then returns STATUS_NAME_NOT_FOUND.
        const size_t ended = mWatching.remove_if(matches) + mDue.remove_if(matches);
        mChanged.notify_all();
        // A callback that unlinks or deletes its own recipient runs on the delivery thread, where
        // waiting for `mRunning` to clear would never end.
        if (std::this_thread::get_id() != mThread.get_id()) {
            mChanged.wait(lock, [&] { return !mRunning || !matches(*mRunning); });
        }
        return ended;
    }

    void forget(const AIBinder* binder) {
        const std::lock_guard lock(mMutex);
        mWatching.remove_if([&](const Link& link) { return link.binder == binder; });
        // Notices already due are still delivered after the binder is gone. Clearing the pointer
        // keeps them from matching a new binder that happens to get the same address; deleting the
        // recipient still finds them.
        for (Link& link : mDue) {
            if (link.binder == binder) {
                link.binder = nullptr;
            }
        }
    }

    void kill(AIBinder& binder) {
        const std::lock_guard lock(mMutex);
        binder.dead = true;
        for (auto link = mWatching.begin(); link != mWatching.end();) {
            // Advance first: the splice moves this node into `mDue`, and a step from there would
            // walk the wrong list.
            const auto current = link++;
            if (current->binder == &binder) {
                mDue.splice(mDue.end(), mWatching, current);
            }
        }
        if (!mThread.joinable()) {
            mThread = std::thread([this] { deliverNotices(); });
        }
        mChanged.notify_all();
    }

    void waitUntilDelivered() {
        std::unique_lock lock(mMutex);
        mChanged.wait(lock, [this] { return mDue.empty() && !mRunning; });
    }

private:
    [[noreturn]] void deliverNotices() {
        std::unique_lock lock(mMutex);
        for (;;) {
            mChanged.wait(lock, [this] { return !mDue.empty(); });
            const Link link = mDue.front();
            const auto onDied = link.recipient->onDied;  // the callback may delete its recipient
            mDue.pop_front();
            // Set before the lock is released, so that `end` and `waitUntilDelivered` see the
            // notice between leaving `mDue` and finishing. The callback runs unlocked because it
            // may link, unlink or delete.
            mRunning = link;
            lock.unlock();
            onDied(link.cookie);
            lock.lock();
            mRunning.reset();
            mChanged.notify_all();
        }
    }

    std::mutex mMutex;  // guards the rest
    std::condition_variable mChanged;
    std::list<Link> mWatching;
    std::list<Link> mDue;
    std::optional<Link> mRunning;
    std::thread mThread;
};

}  // namespace

AIBinder::~AIBinder() {
    Links::instance().forget(this);
}

AIBinder_DeathRecipient* AIBinder_DeathRecipient_new(AIBinder_DeathRecipient_onBinderDied onDied) {
    return new AIBinder_DeathRecipient{onDied};
}

void AIBinder_DeathRecipient_delete(AIBinder_DeathRecipient* recipient) {
    // Has to come before the delete, because the delivery thread reads `onDied` through the
    // recipient of a due link.
    Links::instance().end([&](const Link& link) { return link.recipient == recipient; });
    delete recipient;
}

binder_status_t AIBinder_linkToDeath(AIBinder* binder, AIBinder_DeathRecipient* recipient, void* cookie) {
    if (binder == nullptr || recipient == nullptr) {
        return STATUS_BAD_VALUE;
    }
    return Links::instance().add({binder, recipient, cookie});
}

binder_status_t AIBinder_unlinkToDeath(AIBinder* binder, AIBinder_DeathRecipient* recipient, void* cookie) {
    const Link wanted{binder, recipient, cookie};
    return Links::instance().end([&](const Link& link) { return link == wanted; }) > 0 ? STATUS_OK
                                                                                       : STATUS_NAME_NOT_FOUND;
}

void binder::kill(ndk::ICInterface& client) {
    Links::instance().kill(*client.asBinder());
}

void binder::waitForDeathNotices() {
    Links::instance().waitUntilDelivered();
}
