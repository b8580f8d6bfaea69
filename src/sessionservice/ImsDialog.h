// The media of one SIP dialog, as its SDP bodies describe them. It holds no lock: the session service calls it under
// its own, but reads the bodies before it takes that.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "aidl/connectionaidlservice.h"
#include "aidl/rcssipaidlservice/Types.h"
#include "sessionservice/MediaSession.h"
#include "sessionservice/SessionParser.h"

class ImsDialog {
public:
    using Transport = connectionaidlservice::SessionTransportProtocol;

    // What SDP bodies say, read apart from any dialog: a host name in them may take long to resolve, and the
    // session service holds its lock only to apply what was read.
    struct ReadBodies {
        std::vector<std::pair<connectionaidlservice::PeerInfo, SessionParser::SessionsByMedia>> media;  // in order
        std::optional<Transport> transport;  // of the last media line read, if any
        size_t largestBody = 0;              // in bytes
    };

    // What a dialog keeps in all, of both its ends, is bounded by what its largest body may take for each: a peer that
    // keeps offering new media cannot grow it further. A record that needs room takes it from the records that their
    // own end's latest body no longer lists, so what each end's latest body lists is always kept: one body keeps at
    // most what the largest may.
    static constexpr size_t kEnds = 2;
    static size_t keptBytesAllowed(size_t largestBody) {
        return kEnds * (SessionParser::kKeptBytesPerByte * largestBody + SessionParser::kKeptBytesBeyondBody);
    }

    explicit ImsDialog(std::string dialogCallId) : callId(std::move(dialogCallId)) {}

    // Reads and applies the SDP bodies in order; true when any media parameters changed, a record dropped to make room
    // included. Media that a body no longer lists stay while there is room, as the bound above says.
    bool updateSession(std::vector<rcssipaidlservice::SessionData> sessions);

    // The two halves of `updateSession`. Reading, once per body, may block while a host name is resolved; any thread
    // may call it. Applying takes the bodies in order.
    static ReadBodies readBodies(const std::vector<rcssipaidlservice::SessionData>& sessions);
    bool applyBodies(const ReadBodies& bodies);

    // Appends one entry per media name, in the order of the names.
    void getSessionInfoVec(std::vector<connectionaidlservice::SessionInfo>& out) const;

    // What it keeps of its media, as `SessionParser::keptBytes` counts it.
    size_t keptBytes() const { return mKeptBytes; }

private:
    // Drops one record that its own end's latest body does not list, other than the record of `media` at the end
    // `isPeer`, and says whether there was one. It looks from `*from` on, and leaves there the first media name whose
    // records it has not all passed: those before it are listed, and stay so while a body of the same end is applied.
    bool dropUnlisted(const std::string& media, bool isPeer, std::string* from);

    const std::string callId;
    Transport transport = Transport::kUnknown;          // of the last media line read; reported for all media
    std::map<std::string, MediaSession> mediaSessions;  // by media name
    size_t mLargestBody = 0;                            // of those given, in bytes
    size_t mKeptBytes = 0;                              // of the records in mediaSessions
    // By end, the peer first: the number of its latest body. A record that an earlier body gave is not listed.
    std::array<uint64_t, kEnds> mLatestBody{};
};
