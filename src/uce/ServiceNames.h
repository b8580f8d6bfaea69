// How the RCS services are spelt on the wire: as SIP feature tags, and as service ids in presence documents.
#pragma once

#include <string_view>

#include "imsframework/ChatbotTags.h"

namespace uce::tag {

inline constexpr std::string_view kChat = "+g.3gpp.iari-ref=\"urn%3Aurn-7%3A3gpp-application.ims.iari.rcse.im\"";
inline constexpr std::string_view kFileTransfer =
    "+g.3gpp.iari-ref=\"urn%3Aurn-7%3A3gpp-application.ims.iari.rcse.ft\"";
inline constexpr std::string_view kFileThumbnail =
    "+g.3gpp.iari-ref=\"urn%3Aurn-7%3A3gpp-application.ims.iari.rcs.ftthumb\"";
inline constexpr std::string_view kFileStoreAndForward =
    "+g.3gpp.iari-ref=\"urn%3Aurn-7%3A3gpp-application.ims.iari.rcs.ftstandfw\"";
inline constexpr std::string_view kFileOverHttp =
    "+g.3gpp.iari-ref=\"urn%3Aurn-7%3A3gpp-application.ims.iari.rcs.fthttp\"";
inline constexpr std::string_view kRcseSp = "+g.3gpp.iari-ref=\"urn%3Aurn-7%3A3gpp-application.ims.iari.rcse.sp\"";
inline constexpr std::string_view kRcseDp = "+g.3gpp.iari-ref=\"urn%3Aurn-7%3A3gpp-application.ims.iari.rcse.dp\"";
inline constexpr std::string_view kMmtelVoice = "+g.3gpp.icsi-ref=\"urn%3Aurn-7%3A3gpp-service.ims.icsi.mmtel\"";
inline constexpr std::string_view kMmtelVideo = "+g.3gpp.icsi-ref=\"urn%3Aurn-7%3A3gpp-service.ims.icsi.mmtel\";video";
inline constexpr std::string_view kGeoPullByFile =
    "+g.3gpp.iari-ref=\"urn%3Aurn-7%3A3gpp-application.ims.iari.rcs.geopullft\"";
inline constexpr std::string_view kGeoPull = "+g.3gpp.iari-ref=\"urn%3Aurn-7%3A3gpp-application.ims.iari.rcs.geopull\"";
inline constexpr std::string_view kGeoPush = "+g.3gpp.iari-ref=\"urn%3Aurn-7%3A3gpp-application.ims.iari.rcs.geopush\"";
inline constexpr std::string_view kStandaloneMessaging =
    "+g.3gpp.icsi-ref=\"urn%3Aurn-7%3A3gpp-service.ims.icsi.oma.cpm.msg,urn%3Aurn-7%3A3gpp-service.ims.icsi.oma.cpm.largemsg\"";
inline constexpr std::string_view kStoredGroupChat =
    "+g.3gpp.iari-ref=\"urn%3Aurn-7%3A3gpp-application.ims.iari.rcs.fullsfgroupchat\"";
inline constexpr std::string_view kIpVoiceCall = "+g.gsma.rcs.ipcall";
inline constexpr std::string_view kIpVideoCall = "+g.gsma.rcs.ipcall;video";
inline constexpr std::string_view kIpVideoCallOnly = "+g.gsma.rcs.ipvideocallonly";
inline constexpr std::string_view kGeoSms = "+g.3gpp.iari-ref=\"urn%3Aurn-7%3A3gpp-application.ims.iari.rcs.geosms\"";
inline constexpr std::string_view kCallComposer =
    "+g.3gpp.icsi-ref=\"urn%3Aurn-7%3A3gpp-service.ims.icsi.gsma.callcomposer\"";
inline constexpr std::string_view kCallUnanswered =
    "+g.3gpp.icsi-ref=\"urn%3Aurn-7%3A3gpp-service.ims.icsi.gsma.callunanswered\"";
inline constexpr std::string_view kSharedMap =
    "+g.3gpp.icsi-ref=\"urn%3Aurn-7%3A3gpp-service.ims.icsi.gsma.sharedmap\"";
inline constexpr std::string_view kSharedSketch =
    "+g.3gpp.icsi-ref=\"urn%3Aurn-7%3A3gpp-service.ims.icsi.gsma.sharedsketch\"";
inline constexpr std::string_view kChatbot = chatbot::kTag;
inline constexpr std::string_view kIsBot = "+g.gsma.rcs.isbot";
inline constexpr std::string_view kMmtelCallComposer = "+g.gsma.callcomposer";
inline constexpr std::string_view kStandaloneChatbot = chatbot::kStandaloneTag;

}  // namespace uce::tag

namespace uce::service {

inline constexpr std::string_view kImSession = "org.openmobilealliance:IM-session";
inline constexpr std::string_view kChatSession = "org.openmobilealliance:ChatSession";
inline constexpr std::string_view kFileTransfer = "org.openmobilealliance:File-Transfer";
inline constexpr std::string_view kFileThumbnail = "org.openmobilealliance:File-Transfer-thumb";
inline constexpr std::string_view kFileOverHttp = "org.openmobilealliance:File-Transfer-HTTP";
inline constexpr std::string_view kRcseSp = "org.3gpp.urn:urn-7:3gpp-application.ims.iari.rcse.sp";
inline constexpr std::string_view kRcseDp = "org.3gpp.urn:urn-7:3gpp-application.ims.iari.rcse.dp";
inline constexpr std::string_view kMmtel = "org.3gpp.urn:urn-7:3gpp-service.ims.icsi.mmtel";
inline constexpr std::string_view kGeoPullByFile = "org.3gpp.urn:urn-7:3gpp-application.ims.iari.rcs.geopullft";
inline constexpr std::string_view kGeoPull = "org.3gpp.urn:urn-7:3gpp-application.ims.iari.rcs.geopull";
inline constexpr std::string_view kGeoPush = "org.3gpp.urn:urn-7:3gpp-application.ims.iari.rcs.geopush";
inline constexpr std::string_view kStandaloneMessaging = "org.openmobilealliance:StandaloneMsg";
inline constexpr std::string_view kStoredGroupChat = "org.3gpp.urn:urn-7:3gpp-application.ims.iari.rcs.fullsfgroupchat";
inline constexpr std::string_view kIpCall = "org.3gpp.urn:urn-7:3gpp-service.ims.icsi.mmtel.gsma.ipcall";
inline constexpr std::string_view kIpVideoCallOnly =
    "org.3gpp.urn:urn-7:3gpp-service.ims.icsi.mmtel.gsma.ipcall.ipvideocallonly";
inline constexpr std::string_view kGeoSms = "org.3gpp.urn:urn-7:3gpp-application.ims.iari.rcs.geosms";
inline constexpr std::string_view kCallComposer = "org.3gpp.urn:urn-7:3gpp-service.ims.icsi.gsma.callcomposer";
inline constexpr std::string_view kCallUnanswered = "org.3gpp.urn:urn-7:3gpp-service.ims.icsi.gsma.callunanswered";
inline constexpr std::string_view kSharedMap = "org.3gpp.urn:urn-7:3gpp-service.ims.icsi.gsma.sharedmap";
inline constexpr std::string_view kSharedSketch = "org.3gpp.urn:urn-7:3gpp-service.ims.icsi.gsma.sharedsketch";
inline constexpr std::string_view kChatbot = "org.3gpp.urn:urn-7:3gpp-application.ims.iari.rcs.chatbot";
inline constexpr std::string_view kIsBot = "org.gsma.rcs.isbot";
inline constexpr std::string_view kStandaloneChatbot = "org.3gpp.urn:urn-7:3gpp-application.ims.iari.rcs.chatbot.sa";

inline constexpr std::string_view kVersion1 = "1.0";
inline constexpr std::string_view kVersion2 = "2.0";

}  // namespace uce::service
