// Internal to the platform: the replaceable receiver of one output channel.
#pragma once

#include <functional>
#include <mutex>
#include <utility>

template <typename Record>
class Sink {
public:
    // Never destroyed, since detached threads may still write while the process exits.
    static Sink& instance() {
        static auto* const sink = new Sink;
        return *sink;
    }

    void set(std::function<void(const Record&)> receiver) {
        const std::lock_guard lock(mMutex);
        mReceiver = std::move(receiver);
    }

    void write(const Record& record) {
        const std::lock_guard lock(mMutex);
        if (mReceiver) {
            mReceiver(record);
        }
    }

private:
    std::mutex mMutex;  // guards mReceiver and its calls
    std::function<void(const Record&)> mReceiver;
};
