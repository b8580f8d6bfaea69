// The epoll event loop. It has no timers and no stop: the module's loops live as long as the process.
#pragma once

#include <sys/epoll.h>

#include <array>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "imsframework/DaemonBase.h"

// Destroying a loop releases its queued events without running them, and closes no descriptor.
class DaemonBaseImpl : public DaemonBase {
public:
    struct EVENT_DATA {
        ImsEventBase* handler;
        std::shared_ptr<ImsEvent> event;
    };

    bool postToQueue(ImsEventBase* handler, std::shared_ptr<ImsEvent> event) override;
    void addFdToListen(int fd, ImsEventBase* handler) override;
    void removefd(int fd) override;
    [[noreturn]] void run() override;
    bool initialize() override;
    void processEvents(int timeoutMs) override;

    // Runs every queued event, and those posted meanwhile.
    void readQueue();

private:
    static constexpr int kMaxReadyDescriptors = 4;

    bool wakeUp();
    std::unique_ptr<EVENT_DATA> takeFirstEntry();
    void onReadable(int fd);
    void onHangUp(int fd);

    std::deque<std::unique_ptr<EVENT_DATA>> mQueue;
    std::mutex mQueueMutex;  // guards mQueue
    int miReadSocket = -1;
    std::atomic<int> miWriteSocket = -1;     // posters may read it while `initialize` sets it
    std::atomic<bool> mSetUpFailed = false;  // nothing will ever wake the loop
    std::map<int, ImsEventBase*> mWatched;
    int mEpollFd = -1;
    std::array<epoll_event, kMaxReadyDescriptors> mReady{};
};
