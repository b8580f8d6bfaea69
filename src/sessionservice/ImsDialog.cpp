#include "sessionservice/ImsDialog.h"

#include <algorithm>

#include "imsframework/ImsLog.h"

using namespace connectionaidlservice;

namespace {

constexpr const char* kTag = "ImsDialog";

void logEnd(const SessionParamInfo& end) {
    IMS_LOG(kMilestone, "%s - SessionParam: ", kTag);
    IMS_LOG(kMilestone, "%s -   peer[%d], ipType[%d]", kTag, static_cast<int>(end.peer), static_cast<int>(end.ipType));
    IMS_LOG(kMilestone, "%s -   IpAddresses:", kTag);
    for (const std::string& address : end.ipAddresses) {
        IMS_LOG(kMilestone, "%s -   %s", kTag, address.c_str());
    }
    IMS_LOG(kMilestone, "%s -   ports:", kTag);
    for (const int32_t port : end.ports) {
        IMS_LOG(kMilestone, "%s -   (%d)", kTag, port);
    }
}

}  // namespace

bool ImsDialog::updateSession(std::vector<rcssipaidlservice::SessionData> sessions) {
    return applyBodies(readBodies(sessions));
}

ImsDialog::ReadBodies ImsDialog::readBodies(const std::vector<rcssipaidlservice::SessionData>& sessions) {
    ReadBodies read;
    for (const auto& session : sessions) {
        const auto peer = static_cast<PeerInfo>(session.key);
        SessionParser::SessionsByMedia parsed;
        Transport transport = Transport::kUnknown;
        SessionParser::parseSDP(peer, session.sdp, parsed, transport);  // the lines before a malformed one count
        if (!parsed.empty()) {
            read.transport = transport;  // a media line that was read has set it
        }
        read.media.emplace_back(peer, std::move(parsed));
        read.largestBody = std::max(read.largestBody, session.sdp.size());
    }
    return read;
}

bool ImsDialog::applyBodies(const ReadBodies& bodies) {
    bool changed = false;
    mLargestBody = std::max(mLargestBody, bodies.largestBody);
    const size_t allowed = keptBytesAllowed(mLargestBody);
    for (const auto& [peer, parsed] : bodies.media) {
        const bool isPeer = peer == PeerInfo::kPeer;
        for (const auto& [name, info] : parsed) {
            const auto known = mediaSessions.find(name);
            const SessionParamInfo* const replaced =
                known != mediaSessions.end() ? known->second.end(isPeer).get() : nullptr;
            const size_t freed = replaced != nullptr ? SessionParser::keptBytes(name, *replaced) : 0;
            const size_t bytes = SessionParser::keptBytes(name, *info);
            if (mKeptBytes - freed + bytes > allowed) {
                IMS_LOG(kError, "%s - updateSession: media(%s) not kept, the dialog allows %llu bytes", kTag,
                        name.c_str(), static_cast<unsigned long long>(allowed));
                continue;
            }
            mKeptBytes = mKeptBytes - freed + bytes;
            MediaSession& media =
                known != mediaSessions.end() ? known->second : mediaSessions.try_emplace(name, name).first->second;
            if (media.updateSessionParm(isPeer, info)) {
                IMS_LOG(kMilestone, "%s - updateSession: session Data change", kTag);
                changed = true;
            }
        }
    }
    if (bodies.transport.has_value()) {
        transport = *bodies.transport;
    }
    return changed;
}

void ImsDialog::getSessionInfoVec(std::vector<SessionInfo>& out) const {
    IMS_LOG(kMilestone, "%s - getSessionInfoVec for callID(%s): ", kTag, callId.c_str());
    for (const auto& [name, media] : mediaSessions) {
        SessionInfo& info = out.emplace_back();
        info.transport = transport;
        media.getSessionParamInfo(info.ends);
        IMS_LOG(kMilestone, "%s - media(%s)", kTag, name.c_str());
        for (const SessionParamInfo& end : info.ends) {
            logEnd(end);
        }
    }
}
