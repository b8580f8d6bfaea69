// Which of a connection's feature tags the modem is asked for.

#include <algorithm>
#include <array>
#include <iterator>
#include <set>
#include <utility>

#include "imsframework/ChatbotTags.h"
#include "imsframework/ImsLog.h"
#include "imsframework/TextFields.h"
#include "siptransportservice/ImsSipConnectionImpl.h"

namespace {

constexpr char kTagSeparator = ';';
constexpr std::array kChatbotTags{chatbot::kTag, chatbot::kStandaloneTag};

// Reads ="#=1,#=2", the text behind the name in a bot-version tag.
void appendBotVersions(const char* logTag, std::string value, std::vector<int>& versions) {
    IMS_LOG(kFlow, "%s::generateFtVectorsFromFtString botVersionsSubStr: %s", logTag, value.c_str());
    std::erase_if(value, [](char c) { return c == ',' || c == '"' || c == '='; });
    IMS_LOG(kFlow, "%s::generateFtVectorsFromFtString botVersionsSubStr after removing extras: %s", logTag,
            value.c_str());
    for (std::string_view rest = value; !rest.empty();) {
        const std::string token(takeField(rest, '#'));
        if (!token.empty()) {
            IMS_LOG(kFlow, "%s::generateFtVectorsFromFtString token %s", logTag, token.c_str());
            versions.push_back(leadingDecimal(token));
        }
    }
}

std::string botVersionTag(const std::vector<int>& versions) {
    std::string list;
    for (const int version : versions) {
        list += (list.empty() ? "#=" : ",#=") + std::to_string(version);
    }
    return chatbot::versionTag(list);
}

// No more than a log line can show, so that logging a growing text after each step stays linear.
std::string loggablePart(const std::string& text) {
    constexpr size_t kLogLineLength = 512;
    return text.substr(0, kLogLineLength);
}

bool holds(const std::vector<std::string>& tags, std::string_view tag) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

}  // namespace

void ImsSipConnectionImpl::generateFtVectorsFromFtString(std::string ftString, char /*separator*/,
                                                         std::vector<int>& botVersions,
                                                         std::vector<std::string>& tags) {
    std::string_view text = ftString;
    if (text.empty()) {
        IMS_LOG(kFlow, "%s :: generateFtVectorsFromFtString empty string passed", kTag);
    }
    while (!text.empty()) {
        std::string tag(takeField(text, kTagSeparator));
        IMS_LOG(kFlow, "%s :: generateFtVectorsFromFtString ftstring:-%s", kTag, tag.c_str());
        if (tag.empty()) {
            IMS_LOG(kMilestone, "%s :: generateFtVectorsFromFtString empty string so skip ", kTag);
            continue;
        }
        if (const size_t name = tag.find(chatbot::kVersionTagName); name != std::string::npos) {
            IMS_LOG(kFlow, "%s::generateFtVectorsFromFtString this string is botVersion %s", kTag, tag.c_str());
            appendBotVersions(kTag, tag.substr(name + chatbot::kVersionTagName.size()), botVersions);
        }
        IMS_LOG(kFlow, "%s::generateFtVectorsFromFtString pushing back ft %s", kTag, tag.c_str());
        tags.push_back(std::move(tag));
    }
}

void ImsSipConnectionImpl::setRequestedFtString(std::string featureTags) {
    const std::lock_guard lock(mFeatureTagLock);
    mRequestedFtString = std::move(featureTags);
}

std::string ImsSipConnectionImpl::lockedCopy(const std::string& featureTags) const {
    const std::lock_guard lock(mFeatureTagLock);
    return featureTags;
}

void ImsSipConnectionImpl::setFeatureTagVector(std::vector<std::string> tags, int tagList) {
    const auto kind = static_cast<TagList>(tagList);
    if (kind != TagList::kRequested && kind != TagList::kOther) {
        return;
    }
    const std::lock_guard lock(mFeatureTagLock);
    auto& list = kind == TagList::kRequested ? mRequestedFtVector : mOtherFtVector;
    list.insert(list.end(), std::make_move_iterator(tags.begin()), std::make_move_iterator(tags.end()));
}

void ImsSipConnectionImpl::parseRequestedFeatureTags() {
    const std::lock_guard lock(mFeatureTagLock);
    IMS_LOG(kFlow, "%s:: parseRequestedFtOnThread FT size[%d]", kTag, static_cast<int>(mRequestedFtVector.size()));
    for (const std::string& tag : mRequestedFtVector) {
        IMS_LOG(kFlow, "%s:: parseRequestedFtOnThread: requested Ft:%s", kTag, tag.c_str());
    }
    generateFtVectorsFromFtString(mRequestedFtString, kTagSeparator, mRequestedBotVersions, mRequestedFtVector);
}

std::string ImsSipConnectionImpl::generateSupportedFtStringFromDeniedList(std::string unsupported) {
    IMS_LOG(kFlow, "%s::: generateSupportedFtStringFromDeniedList: unSupportedFTStr[%s]", kTag, unsupported.c_str());
    const std::lock_guard lock(mFeatureTagLock);
    mUnsupportedFtString = unsupported;
    generateFtVectorsFromFtString(unsupported, kTagSeparator, mDeniedBotVersions, mDeniedFtVector);
    computeSupportedBotVersion();
    mSupportedFtString = generateSupportedString();
    return mSupportedFtString;
}

void ImsSipConnectionImpl::computeSupportedBotVersion() {
    const std::set<int> denied(mDeniedBotVersions.begin(), mDeniedBotVersions.end());
    mSupportedBotVersions = mRequestedBotVersions;
    std::erase_if(mSupportedBotVersions, [&](int version) { return denied.contains(version); });
}

std::string ImsSipConnectionImpl::generateSupportedString() const {
    const std::set<std::string_view> denied(mDeniedFtVector.begin(), mDeniedFtVector.end());
    // The rebuilt tag lists the versions of all bot-version tags, so it takes the place of the first one only.
    bool botVersionsDue = !mSupportedBotVersions.empty() && isChatbotOrChatbotSaSupported();
    std::string supported;
    for (const std::string& tag : mRequestedFtVector) {
        if (tag.find(chatbot::kVersionTagName) != std::string::npos) {
            if (std::exchange(botVersionsDue, false)) {
                supported += botVersionTag(mSupportedBotVersions) + kTagSeparator;
            }
            IMS_LOG(kFlow, "%s: generateSupportedString after botversion: %s", kTag, loggablePart(supported).c_str());
        } else if (!denied.contains(tag)) {
            supported += tag + kTagSeparator;
        }
        IMS_LOG(kFlow, "%s: generateSupportedString: %s", kTag, loggablePart(supported).c_str());
    }
    return supported;
}

bool ImsSipConnectionImpl::isChatbotOrChatbotSaSupported() const {
    return std::any_of(kChatbotTags.begin(), kChatbotTags.end(), [this](std::string_view tag) {
        return holds(mRequestedFtVector, tag) && !holds(mDeniedFtVector, tag);
    });
}
