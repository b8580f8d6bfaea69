// Internal to the modem stand-in: what its two ends share.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "modem/ModemControl.h"
#include "modem/RcsProxy.h"

// A listener, and the number of its registration.
struct ListenerRegistration {
    RcsRespIndListener* listener = nullptr;
    uint64_t number = 0;
    bool operator==(const ListenerRegistration&) const = default;
};

struct RcsProxy::State {
    State();
    ~State();  // drops what is still queued

    // Queues `job` for the delivery thread. The caller holds `mutex`.
    void enqueue(std::function<void()> job);
    // Calls `notify` on each listener that is still registered when its turn comes. On the delivery thread.
    void forEachListener(const std::function<void(RcsRespIndListener&)>& notify);
    SimState sim(eInstanceID2 instance);

    static std::atomic<RcsProxy*> processProxy;

    std::mutex mutex;  // guards the rest
    std::condition_variable changed;

    DaemonBase* moduleLoop = nullptr;
    uint32_t supportedServices = 0;
    std::map<eInstanceID2, SimState> sims;

    uint32_t lastRequestId = 0;
    std::vector<RcsIpcMessage> requests;
    ModemControl::RequestHandler requestHandler;
    std::vector<ModemControl::OptionsClientNotice> optionsClientNotices;

    // By their registrations, so that a message dispatched before a listener was added never reaches it, even where
    // one that was removed in between had its address.
    std::vector<ListenerRegistration> listeners;
    uint64_t registrations = 0;
    RcsRespIndListener* listenerInCall = nullptr;
    std::deque<std::function<void()>> jobs;
    bool jobRunning = false;
    bool stopping = false;
    std::thread deliveryThread;

private:
    void runJobs();
};
