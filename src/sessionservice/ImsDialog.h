// The media of one SIP dialog, as its SDP bodies describe them. It holds no lock: the session service calls it under
// its own.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "aidl/connectionaidlservice.h"
#include "aidl/rcssipaidlservice/Types.h"
#include "sessionservice/MediaSession.h"

class ImsDialog {
public:
    explicit ImsDialog(std::string dialogCallId) : callId(std::move(dialogCallId)) {}

    // Applies the SDP bodies in order; true when any media parameters changed. Media that a body no longer lists stay.
    bool updateSession(std::vector<rcssipaidlservice::SessionData> sessions);

    // Appends one entry per media name, in the order of the names.
    void getSessionInfoVec(std::vector<connectionaidlservice::SessionInfo>& out) const;

private:
    using Transport = connectionaidlservice::SessionTransportProtocol;

    const std::string callId;
    Transport transport = Transport::kUnknown;          // of the last media line read; reported for all media
    std::map<std::string, MediaSession> mediaSessions;  // by media name
};
