// Feature tags and SDP. The input is a line of requested tags, a line of refused ones, and then an SDP body.

#include <string>
#include <vector>

#include "fuzz/Fuzzing.h"
#include "imsframework/TextFields.h"
#include "sessionservice/ImsDialog.h"
#include "siptransportservice/ImsSipConnectionImpl.h"

// The diagnostics channel alone, whose lines go nowhere.
const char kLoggingMode[] = "2";

void fuzz(std::string_view input) {
    const std::string requested(takeField(input, '\n'));
    const std::string refused(takeField(input, '\n'));
    const auto connection = ndk::SharedRefBase::make<ImsSipConnectionImpl>(nullptr, requested, 1, 1);
    connection->parseRequestedFeatureTags();
    const std::string supported = connection->generateSupportedFtStringFromDeniedList(refused);
    require(supported.empty() || supported.ends_with(';'), "every supported tag ends in a semicolon");

    ImsDialog dialog("call");
    const std::vector<rcssipaidlservice::SessionData> offer{{1, std::string(input)}};
    dialog.updateSession(offer);
    require(!dialog.updateSession(offer), "the same SDP again changes nothing");
    std::vector<connectionaidlservice::SessionInfo> sessions;
    dialog.getSessionInfoVec(sessions);
}
