/*
 * Turns the written forms of a capability, a feature tag within a text or a service id with its
 * version and media, into one Capability. capabilityOfTag tries the tags of kCapabilityTable in a
 * fixed order. capabilityOfTuple unpacks a presence tuple for capabilityOfService, which looks it
 * up in kTupleServices and lets withMedia refine the result by the media flags. Input that fits
 * nothing gives nullopt. The tables are constant and no function keeps state between calls.
 */
#include "uce/Capabilities.h"

#include <algorithm>

#include "sip_utility/src/Ascii.h"
#include "uce/ServiceNames.h"

namespace uce {

using uceaidlservice::CapabilityInfo;

// Indexed by Capability, so the rows must stand in the order of that enumeration and not of the
// mask bits: 0x80000000 comes before 0x40000000 at the end. A misplaced row would lend its flag,
// bit and tag to another capability. The three rows with `{}` have no tag and are absent from
// kTagSearchOrder. They must stay out of it, because a search for an empty view succeeds at
// position 0 of any text.
const std::array<CapabilityForms, kCapabilityCount> kCapabilityTable{{
    {&CapabilityInfo::chatSupported, 0x00000002, tag::kChat},
    {&CapabilityInfo::fileTransferSupported, 0x00000008, tag::kFileTransfer},
    {&CapabilityInfo::fileThumbnailSupported, 0x00004000, tag::kFileThumbnail},
    {&CapabilityInfo::fileStoreAndForwardSupported, 0x00008000, tag::kFileStoreAndForward},
    {&CapabilityInfo::fileOverHttpSupported, 0x00010000, tag::kFileOverHttp},
    {&CapabilityInfo::maskBit2Supported, 0x00000004, {}},
    {&CapabilityInfo::maskBit4Supported, 0x00000010, {}},
    {&CapabilityInfo::maskBit6Supported, 0x00000040, {}},
    {&CapabilityInfo::rcseSpSupported, 0x00000080, tag::kRcseSp},
    {&CapabilityInfo::rcseDpSupported, 0x00000100, tag::kRcseDp},
    {&CapabilityInfo::mmtelVoiceSupported, 0x00000200, tag::kMmtelVoice},
    {&CapabilityInfo::mmtelVideoSupported, 0x00000400, tag::kMmtelVideo},
    {&CapabilityInfo::geoPullByFileSupported, 0x00200000, tag::kGeoPullByFile},
    {&CapabilityInfo::geoPullSupported, 0x00000800, tag::kGeoPull},
    {&CapabilityInfo::geoPushSupported, 0x00001000, tag::kGeoPush},
    {&CapabilityInfo::standaloneMessagingSupported, 0x00002000, tag::kStandaloneMessaging},
    {&CapabilityInfo::storedGroupChatSupported, 0x00020000, tag::kStoredGroupChat},
    {&CapabilityInfo::ipVoiceCallSupported, 0x00040000, tag::kIpVoiceCall},
    {&CapabilityInfo::ipVideoCallSupported, 0x00080000, tag::kIpVideoCall},
    {&CapabilityInfo::ipVideoCallOnlySupported, 0x00100000, tag::kIpVideoCallOnly},
    {&CapabilityInfo::geoSmsSupported, 0x00800000, tag::kGeoSms},
    {&CapabilityInfo::callComposerSupported, 0x01000000, tag::kCallComposer},
    {&CapabilityInfo::callUnansweredSupported, 0x02000000, tag::kCallUnanswered},
    {&CapabilityInfo::sharedMapSupported, 0x04000000, tag::kSharedMap},
    {&CapabilityInfo::sharedSketchSupported, 0x08000000, tag::kSharedSketch},
    {&CapabilityInfo::chatbotSupported, 0x10000000, tag::kChatbot},
    {&CapabilityInfo::isBotSupported, 0x20000000, tag::kIsBot},
    {&CapabilityInfo::mmtelCallComposerSupported, 0x80000000, tag::kMmtelCallComposer},
    {&CapabilityInfo::standaloneChatbotSupported, 0x40000000, tag::kStandaloneChatbot},
}};

namespace {

// The first that occurs in a text wins, so the IP video calls come before MMTel video and the IP voice call.
constexpr Capability kTagSearchOrder[] = {kChat,
                                          kFileTransfer,
                                          kFileThumbnail,
                                          kFileStoreAndForward,
                                          kFileOverHttp,
                                          kRcseSp,
                                          kRcseDp,
                                          kMmtelVoice,
                                          kIpVideoCall,
                                          kIpVideoCallOnly,
                                          kMmtelVideo,
                                          kGeoPullByFile,
                                          kGeoPull,
                                          kGeoPush,
                                          kStandaloneMessaging,
                                          kStoredGroupChat,
                                          kIpVoiceCall,
                                          kGeoSms,
                                          kCallComposer,
                                          kCallUnanswered,
                                          kSharedMap,
                                          kSharedSketch,
                                          kChatbot,
                                          kIsBot,
                                          kMmtelCallComposer,
                                          kStandaloneChatbot};

// The feature parameter that stands for MMTel video when it comes on its own (RFC 3840).
constexpr std::string_view kVideoParameter = "video";

// Stands in a row that accepts whatever version a tuple states. It is compared with the version of
// the row and not with that of the tuple, so a tuple without a version gains no such freedom.
constexpr std::string_view kAnyVersion;

// The first row that fits wins, so a kAnyVersion row placed above another row of the same id would
// hide it. The version can decide the capability: service::kFileTransfer means kFileTransfer under
// kVersion1 but kFileStoreAndForward under kVersion2. kMmtelVideo and kIpVideoCall have no row,
// because withMedia derives them.
constexpr struct {
    std::string_view id;
    std::string_view version;
    Capability capability;
} kTupleServices[] = {
    {service::kImSession, service::kVersion1, kChat},
    {service::kChatSession, service::kVersion2, kChat},
    {service::kFileTransfer, service::kVersion1, kFileTransfer},
    {service::kFileTransfer, service::kVersion2, kFileStoreAndForward},
    {service::kFileThumbnail, service::kVersion2, kFileThumbnail},
    {service::kFileOverHttp, service::kVersion1, kFileOverHttp},
    {service::kRcseSp, service::kVersion1, kRcseSp},
    {service::kRcseDp, kAnyVersion, kRcseDp},
    {service::kMmtel, kAnyVersion, kMmtelVoice},
    {service::kGeoPullByFile, service::kVersion1, kGeoPullByFile},
    {service::kGeoPull, service::kVersion1, kGeoPull},
    {service::kGeoPush, service::kVersion1, kGeoPush},
    {service::kStandaloneMessaging, kAnyVersion, kStandaloneMessaging},
    {service::kStoredGroupChat, kAnyVersion, kStoredGroupChat},
    {service::kIpCall, service::kVersion1, kIpVoiceCall},
    {service::kIpVideoCallOnly, service::kVersion1, kIpVideoCallOnly},
    {service::kGeoSms, service::kVersion1, kGeoSms},
    {service::kCallComposer, service::kVersion1, kCallComposer},
    {service::kCallComposer, service::kVersion2, kMmtelCallComposer},
    {service::kCallUnanswered, service::kVersion1, kCallUnanswered},
    {service::kSharedMap, service::kVersion1, kSharedMap},
    {service::kSharedSketch, service::kVersion1, kSharedSketch},
    {service::kChatbot, kAnyVersion, kChatbot},
    {service::kIsBot, service::kVersion1, kIsBot},
    {service::kStandaloneChatbot, kAnyVersion, kStandaloneChatbot},
};

// Both sameLetters and lowerInPlace fold through this, so they agree on which letters are the
// same.
char lower(char c) {
    return static_cast<char>(sip_utility::toLower(sip_utility::toByte(c)));
}

// Raises a voice capability to its video counterpart when the tuple's media call for it; any other
// capability passes through unchanged.
Capability withMedia(Capability capability, const TupleService& service) {
    // Video alone is enough here; the audio flag is not looked at.
    if (capability == kMmtelVoice && service.video) {
        return kMmtelVideo;
    }
    // Here both media are needed: an IP call with video but no audio stays kIpVoiceCall.
    if (capability == kIpVoiceCall && service.audio && service.video) {
        return kIpVideoCall;
    }
    return capability;
}

}  // namespace

std::optional<Capability> capabilityOfTag(std::string_view text) {
    // The order of the list decides, not the position in the text: where a chat tag follows a geo
    // push tag, the result is still kChat. A caller with several tags in one text therefore learns
    // of one capability only.
    for (const Capability capability : kTagSearchOrder) {
        // MMTel video is sought by the bare parameter instead of its table entry. That word may
        // also occur inside longer tags, so a text gives kMmtelVideo only if it holds `video` and
        // none of the tags tried earlier.
        const std::string_view sought =
            capability == kMmtelVideo ? kVideoParameter : kCapabilityTable[capability].featureTag;
        // Matches anywhere in the text and minds upper and lower case, unlike the service ids
        // below.
        if (text.find(sought) != std::string_view::npos) {
            return capability;
        }
    }
    return std::nullopt;
}

std::optional<Capability> capabilityOfService(const TupleService& service) {
    for (const auto& [id, version, capability] : kTupleServices) {
        // Case is ignored in the id but not in the version. A known id under an unlisted version
        // fits no row: service::kGeoPush has one for kVersion1 alone, so kVersion2 gives nullopt.
        if (equalsIgnoringCase(id, service.id) && (version == kAnyVersion || version == service.version)) {
            return withMedia(capability, service);
        }
    }
    return std::nullopt;
}

std::optional<Capability> capabilityOfTuple(const xrRichPresenceInfo& tuple) {
    // The values go in by position, audio before video. Swapping the two would still compile, yet
    // would turn an audio-only MMTel tuple into kMmtelVideo. Any nonzero flag counts as set.
    return capabilityOfService({tuple.serviceId, tuple.version, tuple.audio != 0, tuple.video != 0});
}

bool sameLetters(std::string_view a, std::string_view b) {
    // Many service ids are of one length and differ only towards their end.
    const auto sameLetter = [](char x, char y) { return lower(x) == lower(y); };
    // Both ends are passed for each text, so texts of different length are unequal and neither is
    // read past its start: `chat` equals `CHAT` but not `chats`. Two empty texts are equal.
    return std::equal(a.rbegin(), a.rend(), b.rbegin(), b.rend(), sameLetter);
}

// Overwrites the caller's own buffer, one char for one, so its length stays the same. Exactly the
// span is touched, no terminator is looked for, and an empty span is left as it is.
void lowerInPlace(std::span<char> text) {
    for (char& c : text) {
        c = lower(c);
    }
}

}  // namespace uce
