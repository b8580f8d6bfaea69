// One set of capabilities, and its conversions to and from the AIDL record, feature tags, presence tuples and the
// modem's mask. A value: one thread at a time uses it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "aidl/uceaidlservice/Types.h"
#include "uce/Capabilities.h"
#include "uce/PresenceRecords.h"

class CapabilityWrapper {
public:
    CapabilityWrapper() = default;
    explicit CapabilityWrapper(const uceaidlservice::CapabilityInfo& info);
    // These two set flags only. What names no known capability is logged and skipped.
    explicit CapabilityWrapper(std::vector<std::string> tags);
    CapabilityWrapper(const xrRichPresenceInfo* records, unsigned short count);

    CapabilityWrapper(const CapabilityWrapper&) = default;
    CapabilityWrapper& operator=(const CapabilityWrapper&) = default;
    virtual ~CapabilityWrapper() = default;

    void get(uceaidlservice::CapabilityInfo& info) const;
    bool has(uce::Capability capability) const { return mFlags[capability]; }

    unsigned int getCapabilityMask() const;
    // Replaces the flags and the feature descriptions.
    void fillCapMask(unsigned int mask);

    // Replaces the feature descriptions by the tags of the flags that are set.
    void updateFeatureTagData();
    // Gives the descriptions of the chatbot services their version.
    void botVersion(const char* version);
    // The feature descriptions as texts: the tag and, if there is one, the version on a second line.
    std::vector<std::string> getCapsVec() const;

    // Packs the extension tags for the modem, each with a NUL behind it; the count is that of the tags packed, so
    // empty ones are left out. The caller releases `*buffer` with `delete[]`. Nothing is written when there is no
    // tag to pack, or when a tag holds a NUL or the length does not fit 16 bits, which give false.
    bool getExtCaps(unsigned char** buffer, unsigned short* count, unsigned short* length) const;
    // The reverse. `buffer` is null or holds `length` bytes.
    void fillExtCaps(const unsigned char* buffer, unsigned short count, unsigned short length);

private:
    std::array<bool, uce::kCapabilityCount> mFlags{};
    std::vector<std::string> mExtensionTags;
    int64_t mTimestamp = 0;
    std::vector<uceaidlservice::FeatureDesc> mFeatures;
};
