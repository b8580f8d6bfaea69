// What the per-SIM capability interfaces share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace uceaidlservice {

// The values without a name here only pass through from the modem.
enum class UceStatusCode : int32_t {
    // With int32_t as its fixed underlying type, the enum can hold a number that has no
    // enumerator: 5 converts and passes through unchanged. A switch over these values therefore
    // needs a default case.
    kSuccess = 0,
    kFailure = 1,
    kNotSupported = 10,
    kServiceUp = 15,
    kServiceDown = 16,
    kOther = 17,
};

// A default-constructed status already reads as success with an empty description, so a failing
// path has to set `status` itself.
struct UceStatus {
    UceStatusCode status = UceStatusCode::kSuccess;
    std::string description{};
};

// The version is text and compares as such: "1.10" sorts before "1.9".
struct FeatureDesc {
    std::string featureTag{};
    std::string version{};
};

// An aggregate whose defaults mean that nothing is supported. Adjacent flags share the type bool,
// so inserting one would silently shift the meaning of a positional initializer; set members by
// name.
struct CapabilityInfo {
    bool chatSupported = false;
    bool fileTransferSupported = false;
    bool fileThumbnailSupported = false;
    bool fileStoreAndForwardSupported = false;
    bool fileOverHttpSupported = false;
    bool maskBit2Supported = false;
    bool maskBit4Supported = false;
    bool maskBit6Supported = false;
    bool rcseSpSupported = false;
    bool rcseDpSupported = false;
    bool mmtelVoiceSupported = false;
    bool mmtelVideoSupported = false;
    bool geoPullByFileSupported = false;
    bool geoPullSupported = false;
    bool geoPushSupported = false;
    bool standaloneMessagingSupported = false;
    bool storedGroupChatSupported = false;
    bool ipVoiceCallSupported = false;
    bool ipVideoCallSupported = false;
    bool ipVideoCallOnlySupported = false;
    bool geoSmsSupported = false;
    bool callComposerSupported = false;
    bool callUnansweredSupported = false;
    bool sharedMapSupported = false;
    bool sharedSketchSupported = false;
    bool chatbotSupported = false;
    bool isBotSupported = false;
    bool mmtelCallComposerSupported = false;
    bool standaloneChatbotSupported = false;
    std::vector<std::string> extensionTags{};  // tags beyond those above
    std::vector<FeatureDesc> features{};
    int64_t timestamp = 0;
};

}  // namespace uceaidlservice
