#include "sessionservice/MediaSession.h"

#include <algorithm>
#include <utility>

#include "imsframework/ImsLog.h"

namespace {

constexpr const char* kTag = "MediaSession";

}  // namespace

MediaSession::MediaSession(std::string mediaName) : media(std::move(mediaName)) {
    IMS_LOG(kMilestone, "%s - MediaSession create for media(%s)", kTag, media.c_str());
}

bool MediaSession::updateSessionParm(bool isPeer, std::shared_ptr<SessionParamInfo> info) {
    auto& end = isPeer ? peerSession : otherSession;
    const bool changed = isSessionChange(info, end);
    end = std::move(info);
    return changed;
}

bool MediaSession::isSessionChange(std::shared_ptr<SessionParamInfo> newInfo,
                                   std::shared_ptr<SessionParamInfo> oldInfo) {
    if (oldInfo == nullptr || newInfo == nullptr || oldInfo->ipType != newInfo->ipType ||
        oldInfo->ports != newInfo->ports || oldInfo->ipAddresses.size() != newInfo->ipAddresses.size()) {
        return true;
    }
    const auto [from, to] =
        std::mismatch(oldInfo->ipAddresses.begin(), oldInfo->ipAddresses.end(), newInfo->ipAddresses.begin());
    if (from == oldInfo->ipAddresses.end()) {
        return false;
    }
    IMS_LOG(kDebug, "%s - ipAddr change from %s to %s ", kTag, from->c_str(), to->c_str());
    return true;
}

void MediaSession::getSessionParamInfo(std::vector<SessionParamInfo>& out) const {
    for (const SessionParamInfo* end : {peerSession.get(), otherSession.get()}) {
        if (end != nullptr) {
            out.push_back(*end);
        }
    }
}
