// The two ends of one kind of media in a dialog. It holds no lock: the session service calls it under its own.
#pragma once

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

    // Appends the ends that are known, the peer first.
    void getSessionParamInfo(std::vector<SessionParamInfo>& out) const;

private:
    const std::string media;
    std::shared_ptr<SessionParamInfo> peerSession;
    std::shared_ptr<SessionParamInfo> otherSession;
};
