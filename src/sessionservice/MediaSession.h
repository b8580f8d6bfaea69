// The two ends of one kind of media in a dialog. It holds no lock: the session service calls it under its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "aidl/connectionaidlservice.h"

class MediaSession {
public:
    using SessionParamInfo = connectionaidlservice::SessionParamInfo;

    explicit MediaSession(std::string mediaName);

    // Keeps `info` as the latest of its end, and says whether that is a change.
    bool updateSessionParm(bool isPeer, std::shared_ptr<SessionParamInfo> info);

    // Compares address type, ports and addresses, but not `peer`. A missing record counts as a change.
    bool isSessionChange(std::shared_ptr<SessionParamInfo> newInfo, std::shared_ptr<SessionParamInfo> oldInfo);

    // The latest record of one end, or null.
    const std::shared_ptr<SessionParamInfo>& end(bool isPeer) const { return isPeer ? peerSession : otherSession; }

    // The number of the body of its end that gave the record of one end, as its dialog counts them.
    uint64_t bodyOf(bool isPeer) const { return isPeer ? peerBody : otherBody; }
    void setBody(bool isPeer, uint64_t body) { (isPeer ? peerBody : otherBody) = body; }

    // Forgets the record of one end.
    void dropEnd(bool isPeer) { (isPeer ? peerSession : otherSession).reset(); }
    // Whether it knows neither end.
    bool empty() const { return peerSession == nullptr && otherSession == nullptr; }

    // Appends the ends that are known, the peer first.
    void getSessionParamInfo(std::vector<SessionParamInfo>& out) const;

private:
    const std::string media;
    std::shared_ptr<SessionParamInfo> peerSession;
    std::shared_ptr<SessionParamInfo> otherSession;
    uint64_t peerBody = 0;
    uint64_t otherBody = 0;
};
