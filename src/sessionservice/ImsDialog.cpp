#include "sessionservice/ImsDialog.h"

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
    }
    return read;
}

bool ImsDialog::applyBodies(const ReadBodies& bodies) {
    bool changed = false;
    for (const auto& [peer, parsed] : bodies.media) {
        for (const auto& [name, info] : parsed) {
            MediaSession& media = mediaSessions.try_emplace(name, name).first->second;
            if (media.updateSessionParm(peer == PeerInfo::kPeer, info)) {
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
