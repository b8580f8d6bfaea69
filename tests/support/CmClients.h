// Recording clients of the connection manager.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "aidl/imscmaidlservice/Service.h"
#include "support/RecordingListener.h"

class CmServiceClient final : public RecordingListener<imscmaidlservice::BnImsCmServiceListener> {
public:
    std::atomic<int64_t> handle = 0;  // from `onServiceReady`

    ndk::ScopedAStatus onAcsConnectionStatusChange(int32_t status, int32_t userData) override {
        return record("onAcsConnectionStatusChange " + std::to_string(status) + " for " + std::to_string(userData));
    }
    ndk::ScopedAStatus onAcsErrorResponse(const imscmaidlservice::AcsErrorData& error) override {
        return record("onAcsErrorResponse " + std::to_string(error.code) + " " + error.reason);
    }
    ndk::ScopedAStatus onCommandStatus(int32_t userData, imscmaidlservice::StatusCode status) override {
        return record("onCommandStatus " + std::to_string(static_cast<int>(status)) + " for " +
                      std::to_string(userData));
    }
    // The lists are recorded by their lengths.
    ndk::ScopedAStatus onConfigurationChange(const imscmaidlservice::CmConfigData& config, int32_t userData) override {
        return record("onConfigurationChange " + std::to_string(config.userConfig.size()) + " " +
                      std::to_string(config.deviceConfig.size()) + " '" + config.autoConfigXml + "' for " +
                      std::to_string(userData));
    }
    ndk::ScopedAStatus onServiceReady(int64_t serviceHandle, int32_t userData, int32_t status) override {
        handle = serviceHandle;
        return record("onServiceReady " + std::to_string(status) + " for " + std::to_string(userData));
    }
    ndk::ScopedAStatus onStatusChange(int32_t status) override {
        return record("onStatusChange " + std::to_string(status));
    }
};

class CmConnectionClient final : public RecordingListener<imscmaidlservice::BnImsCMConnectionListener> {
public:
    ndk::ScopedAStatus handleIncomingMessage(const imscmaidlservice::IncomingMessage& message) override {
        return record("handleIncomingMessage" + print(message.strings) + print(message.buffers));
    }
    ndk::ScopedAStatus onCommandStatus(imscmaidlservice::StatusCode status, int32_t userData) override {
        return record("onCommandStatus " + std::to_string(static_cast<int>(status)) + " for " +
                      std::to_string(userData));
    }
    ndk::ScopedAStatus onConnectionEvent(const imscmaidlservice::ConnectionEventData& data) override {
        return record("onConnectionEvent " + std::to_string(data.event) + " " + data.featureTag);
    }

private:
    template <typename Pair>
    static std::string print(const std::vector<Pair>& pairs) {
        std::string text;
        for (const Pair& pair : pairs) {
            text += " " + std::to_string(pair.key) + "=" + std::string(pair.value.begin(), pair.value.end());
        }
        return text;
    }
};
