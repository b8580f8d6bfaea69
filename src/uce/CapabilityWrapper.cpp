#include "uce/CapabilityWrapper.h"

#include <algorithm>
#include <limits>
#include <span>

#include "imsframework/ChatbotTags.h"
#include "imsframework/ImsLog.h"
#include "uce/ServiceNames.h"

using uce::kCapabilityCount;
using uce::kCapabilityTable;
using uceaidlservice::CapabilityInfo;
using uceaidlservice::FeatureDesc;

CapabilityWrapper::CapabilityWrapper(const CapabilityInfo& info)
    : mExtensionTags(info.extensionTags), mTimestamp(info.timestamp), mFeatures(info.features) {
    for (size_t flag = 0; flag < kCapabilityCount; ++flag) {
        mFlags[flag] = info.*kCapabilityTable[flag].member;
    }
}

CapabilityWrapper::CapabilityWrapper(std::vector<std::string> tags) {
    for (const std::string& tag : tags) {
        if (const auto capability = uce::capabilityOfTag(tag)) {
            mFlags[*capability] = true;
        } else {
            IMS_LOG(kError, "CapabilityWrapper::CapabilityWrapper(caps) cap string not identified:\"%s\"", tag.c_str());
        }
    }
}

CapabilityWrapper::CapabilityWrapper(const xrRichPresenceInfo* records, unsigned short count) {
    for (const xrRichPresenceInfo& record : std::span(records, count)) {
        if (const auto capability = uce::capabilityOfTuple(record)) {
            mFlags[*capability] = true;
        } else {
            IMS_LOG(kMilestone, "CapabilityWrapper: bad serviceId??");
        }
    }
    // One MMTel tuple stands for both.
    mFlags[uce::kMmtelVoice] = has(uce::kMmtelVoice) || has(uce::kMmtelVideo);
}

void CapabilityWrapper::get(CapabilityInfo& info) const {
    for (size_t flag = 0; flag < kCapabilityCount; ++flag) {
        info.*kCapabilityTable[flag].member = mFlags[flag];
    }
    info.extensionTags = mExtensionTags;
    info.features = mFeatures;
    info.timestamp = mTimestamp;
}

unsigned int CapabilityWrapper::getCapabilityMask() const {
    unsigned int mask = 0;
    for (size_t flag = 0; flag < kCapabilityCount; ++flag) {
        mask |= mFlags[flag] ? kCapabilityTable[flag].maskBit : 0;
    }
    return mask;
}

void CapabilityWrapper::fillCapMask(unsigned int mask) {
    for (size_t flag = 0; flag < kCapabilityCount; ++flag) {
        mFlags[flag] = (mask & kCapabilityTable[flag].maskBit) != 0;
    }
    updateFeatureTagData();
}

void CapabilityWrapper::updateFeatureTagData() {
    mFeatures.clear();
    for (size_t flag = 0; flag < kCapabilityCount; ++flag) {
        const std::string_view tag = kCapabilityTable[flag].featureTag;
        if (mFlags[flag] && !tag.empty()) {
            mFeatures.push_back({.featureTag = std::string(tag)});
        }
    }
}

void CapabilityWrapper::botVersion(const char* version) {
    for (FeatureDesc& feature : mFeatures) {
        if (uce::equalsIgnoringCase(feature.featureTag, uce::tag::kChatbot) ||
            uce::equalsIgnoringCase(feature.featureTag, uce::tag::kStandaloneChatbot)) {
            feature.version = chatbot::versionTag(version);
            IMS_LOG(kMilestone, "CapabilityWrapper::botVersion string: %s", feature.version.c_str());
        }
    }
}

std::vector<std::string> CapabilityWrapper::getCapsVec() const {
    std::vector<std::string> texts;
    texts.reserve(mFeatures.size());
    for (const auto& [tag, version] : mFeatures) {
        texts.push_back(tag);
        if (!version.empty()) {
            texts.back().append("\n").append(version);
        }
    }
    return texts;
}

bool CapabilityWrapper::getExtCaps(unsigned char** buffer, unsigned short* count, unsigned short* length) const {
    std::string packed;
    size_t packedCount = 0;
    for (const std::string& tag : mExtensionTags) {
        if (tag.find('\0') != std::string::npos) {
            IMS_LOG(kError, "CapabilityWrapper::getExtCaps an extension tag holds a NUL, which would end it early");
            return false;
        }
        if (!tag.empty()) {
            packed.append(tag).push_back('\0');
            ++packedCount;
        }
    }
    if (packedCount == 0) {
        return true;
    }
    // Each tag takes two bytes at least, so a count never outgrows the length.
    if (packed.size() > std::numeric_limits<unsigned short>::max()) {
        IMS_LOG(kError, "CapabilityWrapper::getExtCaps %zu tags of %zu bytes are too long for the modem", packedCount,
                packed.size());
        return false;
    }
    *buffer = new unsigned char[packed.size()];
    std::copy(packed.begin(), packed.end(), *buffer);
    *count = static_cast<unsigned short>(packedCount);
    *length = static_cast<unsigned short>(packed.size());
    return true;
}

void CapabilityWrapper::fillExtCaps(const unsigned char* buffer, unsigned short count, unsigned short length) {
    if (buffer == nullptr || length == 0) {
        return;
    }
    mExtensionTags.resize(count);
    const std::string_view packed(reinterpret_cast<const char*>(buffer), length);
    for (size_t index = 0, start = 0; index < count && start < packed.size(); ++index) {
        const size_t end = std::min(packed.find('\0', start), packed.size());
        mExtensionTags[index] = packed.substr(start, end - start);
        start = end + 1;
    }
}
