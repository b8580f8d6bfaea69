// The feature tags of the chatbot services, which capability discovery and the SIP transport both treat specially.
#pragma once

#include <string>
#include <string_view>

namespace chatbot {

inline constexpr std::string_view kTag = "+g.3gpp.iari-ref=\"urn%3Aurn-7%3A3gpp-application.ims.iari.rcs.chatbot\"";
inline constexpr std::string_view kStandaloneTag =
    "+g.3gpp.iari-ref=\"urn%3Aurn-7%3A3gpp-application.ims.iari.rcs.chatbot.sa\"";
inline constexpr std::string_view kVersionTagName = "+g.gsma.rcs.botversion";

// The feature tag that lists the versions which a chatbot service speaks, such as "#=1,#=2".
inline std::string versionTag(std::string_view versions) {
    constexpr std::string_view kOpening = "+g.gsma.rcs.botversion=\"";
    constexpr std::string_view kClosing = "\"";
    std::string tag;
    tag.reserve(kOpening.size() + versions.size() + kClosing.size());  // one block, however long the list
    tag.append(kOpening).append(versions).append(kClosing);
    return tag;
}

}  // namespace chatbot
