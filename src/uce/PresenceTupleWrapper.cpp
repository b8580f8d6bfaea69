#include "uce/PresenceTupleWrapper.h"

#include <optional>
#include <string_view>

#include "imsframework/ChatbotTags.h"
#include "imsframework/ImsLog.h"
#include "uce/Capabilities.h"
#include "uce/ServiceNames.h"

using uceaidlservice::PresTupleInfo;

namespace {

std::string_view botVersionOf(std::string_view serviceVersion) {
    if (serviceVersion == uce::service::kVersion1) {
        return "#=1";
    }
    return serviceVersion == uce::service::kVersion2 ? "#=2" : "";
}

}  // namespace

PresenceTupleWrapper::PresenceTupleWrapper(const xrRichPresenceInfo* record) {
    IMS_LOG(kDetail, "PresenceTupleWrapper constr()");
    if (record == nullptr) {
        IMS_LOG(kError, "PresenceTupleWrapper constr() Invalid Param");
        return;
    }
    if (const auto capability = uce::capabilityOfTuple(*record)) {
        mFeatureTag = uce::kCapabilityTable[*capability].featureTag;
    }
    if (isChatbotService()) {
        mVersion = botVersionOf(record->version);
    }
    mContact = record->contact;
    mTimestamp = record->timestamp;
}

PresenceTupleWrapper::PresenceTupleWrapper(const PresTupleInfo& info)
    : mFeatureTag(info.featureTag), mContact(info.contactUri), mTimestamp(info.timestamp), mVersion(info.version) {}

bool PresenceTupleWrapper::isChatbotService() const {
    return mFeatureTag == uce::tag::kChatbot || mFeatureTag == uce::tag::kStandaloneChatbot;
}

void PresenceTupleWrapper::get(PresTupleInfo& info) const {
    PresenceTupleWrapper(*this).moveInto(info);
}

void PresenceTupleWrapper::moveInto(PresTupleInfo& info) && {
    if (isChatbotService()) {
        info.version = chatbot::versionTag(mVersion);
        IMS_LOG(kMilestone, "PresenceTupleWrapper::get full string: %s", info.version.c_str());
    }
    info.featureTag = std::move(mFeatureTag);
    info.contactUri = std::move(mContact);
    info.timestamp = std::move(mTimestamp);
}

void PresenceTupleWrapper::populatePresTupleWrapperArray(std::vector<PresenceTupleWrapper>& out,
                                                         const xrRichPresenceInfo* records, unsigned short count) {
    out.reserve(out.size() + count);
    Appender appender(out);
    for (size_t i = 0; i < count; ++i) {
        appender.add(records[i]);
    }
}

PresenceTupleWrapper::Appender::Appender(std::vector<PresenceTupleWrapper>& out) : mOut(out) {
    IMS_LOG(kFlow, "PresenceTupleWrapper::populatePresTupleWrapperArray called");
}

void PresenceTupleWrapper::Appender::add(const xrRichPresenceInfo& record) {
    PresenceTupleWrapper tuple(&record);
    if (tuple.isChatbotService()) {
        std::optional<size_t>& first = tuple.mFeatureTag == uce::tag::kChatbot ? mChatbotIndex : mChatbotSaIndex;
        if (first) {
            PresenceTupleWrapper& merged = mOut[*first];
            merged.mVersion.append(",").append(tuple.mVersion);
            IMS_LOG(kMilestone, "PresenceTupleWrapper::populatePresTupleWrapperArray %s version updated to: %s",
                    merged.mFeatureTag.c_str(), merged.mVersion.c_str());
            return;
        }
        first = mOut.size();
    }
    mOut.push_back(std::move(tuple));
}

std::vector<PresTupleInfo> PresenceTupleWrapper::getHidlVec(std::vector<PresenceTupleWrapper>& wrappers) {
    return getHidlVec(std::vector(wrappers));
}

std::vector<PresTupleInfo> PresenceTupleWrapper::getHidlVec(std::vector<PresenceTupleWrapper>&& wrappers) {
    std::vector<PresTupleInfo> infos(wrappers.size());
    for (size_t i = 0; i < wrappers.size(); ++i) {
        std::move(wrappers[i]).moveInto(infos[i]);
    }
    return infos;
}
