// A subscriber of the session service, and SDP bodies to feed it with.
#pragma once

#include <string>
#include <vector>

#include "aidl/connectionaidlservice.h"
#include "support/RecordingListener.h"

// An SDP body with one audio stream over TCP, which takes a single port.
inline std::string sdpWithPort(int port) {
    return "v=0\r\nc=IN IP4 192.0.2.1\r\nm=audio " + std::to_string(port) + " TCP *\r\n";
}

// Records "active CALL-ID [transport: peer@first address:first port ...]..." and "closed CALL-ID".
class SessionClient final : public RecordingListener<connectionaidlservice::BnSessionListener> {
public:
    ndk::ScopedAStatus onSessionActive(const std::string& callId,
                                       const std::vector<connectionaidlservice::SessionInfo>& sessions) override {
        std::string call = "active " + callId;
        for (const auto& session : sessions) {
            call += " [" + std::to_string(static_cast<int>(session.transport)) + ":";
            for (const auto& end : session.ends) {
                call += " " + std::to_string(static_cast<int>(end.peer)) + "@";
                call += end.ipAddresses.empty() ? "" : end.ipAddresses.front();
                call += end.ports.empty() ? "" : ":" + std::to_string(end.ports.front());
            }
            call += "]";
        }
        return record(call);
    }

    ndk::ScopedAStatus onSessionClosed(const std::string& callId) override { return record("closed " + callId); }
};
