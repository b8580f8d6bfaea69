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

namespace {

size_t endIndex(bool isPeer) {
    return isPeer ? 0 : 1;
}

}  // namespace

bool ImsDialog::applyBodies(const ReadBodies& bodies) {
    bool changed = false;
    mLargestBody = std::max(mLargestBody, bodies.largestBody);
    const size_t allowed = keptBytesAllowed(mLargestBody);
    for (const auto& [peer, parsed] : bodies.media) {
        const bool isPeer = peer == PeerInfo::kPeer;
        const uint64_t body = ++mLatestBody[endIndex(isPeer)];  // its end's latest now
        std::string droppedFrom;                                // what `dropUnlisted` has passed of this body's room
        for (const auto& [name, info] : parsed) {
            const auto known = mediaSessions.find(name);
            const SessionParamInfo* const replaced =
                known != mediaSessions.end() ? known->second.end(isPeer).get() : nullptr;
            const size_t freed = replaced != nullptr ? SessionParser::keptBytes(name, *replaced) : 0;
            const size_t bytes = SessionParser::keptBytes(name, *info);
            while (mKeptBytes - freed + bytes > allowed && dropUnlisted(name, isPeer, &droppedFrom)) {
                changed = true;
            }
            if (mKeptBytes - freed + bytes > allowed) {
                IMS_LOG(kError, "%s - updateSession: media(%s) not kept, the dialog allows %llu bytes", kTag,
                        name.c_str(), static_cast<unsigned long long>(allowed));
                continue;
            }
            mKeptBytes = mKeptBytes - freed + bytes;
            // Found again: a drop may have ended the media session of this name.
            MediaSession& media = mediaSessions.try_emplace(name, name).first->second;
            media.setBody(isPeer, body);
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

bool ImsDialog::dropUnlisted(const std::string& media, bool isPeer, std::string* from) {
    for (auto entry = mediaSessions.lower_bound(*from); entry != mediaSessions.end(); ++entry) {
        auto& [name, session] = *entry;
        *from = name;
        for (const bool end : {true, false}) {
            const auto& record = session.end(end);
            if (record == nullptr || (name == media && end == isPeer) ||
                session.bodyOf(end) == mLatestBody[endIndex(end)]) {
                continue;
            }
            IMS_LOG(kError,
                    "%s - updateSession: media(%s) of the %s end dropped for room, its latest body lists it no more",
                    kTag, name.c_str(), end ? "peer" : "other");
            mKeptBytes -= SessionParser::keptBytes(name, *record);
            session.dropEnd(end);
            if (session.empty()) {
                mediaSessions.erase(entry);
            }
            return true;
        }
    }
    return false;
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
