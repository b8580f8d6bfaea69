// The event loop as its users see it, and the base of everything that receives events from one.
#pragma once

#include <memory>

#include "imsframework/ImsEvent.h"

class ImsEventBase;

// `postToQueue` may be called from any thread; everything else only from the thread that runs the loop.
class DaemonBase {
public:
    virtual ~DaemonBase() = default;

    // Queues `event` for `handler`, which must outlive the entry. Events run one at a time, in the order posted.
    // False means that the loop could not be woken; the entry stays queued for its next wake-up.
    virtual bool postToQueue(ImsEventBase* handler, std::shared_ptr<ImsEvent> event) = 0;

    // Reports activity on `fd`, edge-triggered, to `handler` (which may be null) as `ImsSocketEvent`s. After a
    // hang-up the loop closes the descriptor.
    virtual void addFdToListen(int fd, ImsEventBase* handler) = 0;

    // Stops watching `fd` and leaves it open.
    virtual void removefd(int fd) = 0;

    // Processes events for ever.
    virtual void run() = 0;

    // Call once, before `run` or `processEvents`.
    virtual bool initialize() = 0;

    // Waits once, for at most `timeoutMs` (-1: no limit), and dispatches what is ready.
    virtual void processEvents(int timeoutMs) = 0;
};

class ImsEventBase {
public:
    explicit ImsEventBase(DaemonBase* loop) : mLoop(loop) {}
    virtual ~ImsEventBase() { mLoop = nullptr; }

    // Runs on the loop's thread, with no lock held.
    virtual void handleEvent(std::shared_ptr<ImsEvent> event) = 0;

protected:
    // Posts `event` to this handler and holds `self`, the reference that owns the handler, until it has run.
    bool postKeepingAlive(std::shared_ptr<const void> self, std::shared_ptr<ImsEvent> event);

    DaemonBase* mLoop;  // not owned
};
