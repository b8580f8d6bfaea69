// The capabilities that the module knows, and the table from which every conversion between their forms reads.
// Any thread may call.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "aidl/uceaidlservice/Types.h"
#include "uce/PresenceRecords.h"

namespace uce {

// In the order of `CapabilityInfo`.
enum Capability : uint8_t {
    kChat,
    kFileTransfer,
    kFileThumbnail,
    kFileStoreAndForward,
    kFileOverHttp,
    kMaskBit2,
    kMaskBit4,
    kMaskBit6,
    kRcseSp,
    kRcseDp,
    kMmtelVoice,
    kMmtelVideo,
    kGeoPullByFile,
    kGeoPull,
    kGeoPush,
    kStandaloneMessaging,
    kStoredGroupChat,
    kIpVoiceCall,
    kIpVideoCall,
    kIpVideoCallOnly,
    kGeoSms,
    kCallComposer,
    kCallUnanswered,
    kSharedMap,
    kSharedSketch,
    kChatbot,
    kIsBot,
    kMmtelCallComposer,
    kStandaloneChatbot,
    kCapabilityCount,
};

struct CapabilityForms {
    bool uceaidlservice::CapabilityInfo::*member;
    uint32_t maskBit;
    std::string_view featureTag;  // empty for those that exist only in the mask
};

// Indexed by `Capability`.
extern const std::array<CapabilityForms, kCapabilityCount> kCapabilityTable;

// The capability that `text` names. A text that holds several feature tags still counts for one.
std::optional<Capability> capabilityOfTag(std::string_view text);

// What a presence tuple says of its service.
struct TupleService {
    std::string_view id;
    std::string_view version;
    bool audio = false;
    bool video = false;
};

// The capability that a tuple announces through its service id, its version and its media.
std::optional<Capability> capabilityOfService(const TupleService& service);
std::optional<Capability> capabilityOfTuple(const xrRichPresenceInfo& tuple);

// Whether texts of one length hold the same letters. For ASCII letters only, whatever the locale.
bool sameLetters(std::string_view a, std::string_view b);
// Inline, since most texts that it tells apart differ in length.
inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a == b || sameLetters(a, b));
}
// Lowercases the ASCII letters of `text`, in place.
void lowerInPlace(std::span<char> text);

}  // namespace uce
