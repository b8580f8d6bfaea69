#include "uce/PresenceTupleWrapper.h"

#include <algorithm>
#include <utility>

#include "imsframework/ChatbotTags.h"
#include "imsframework/ImsLog.h"
#include "uce/ServiceNames.h"

using uceaidlservice::PresTupleInfo;

namespace {

std::string_view botVersionOf(std::string_view serviceVersion) {
    if (serviceVersion == uce::service::kVersion1) {
        return "#=1";
    }
    return serviceVersion == uce::service::kVersion2 ? "#=2" : "";
}

bool isChatbot(std::optional<uce::Capability> capability) {
    return capability && (*capability == uce::kChatbot || *capability == uce::kStandaloneChatbot);
}

std::string_view featureTagOf(std::optional<uce::Capability> capability) {
    return capability ? uce::kCapabilityTable[*capability].featureTag : std::string_view();
}

// What `get` gives a chatbot service of `versions` in the version of its entry. `versions` may be a view of `version`.
void writeVersionTag(std::string& version, std::string_view versions) {
    version = chatbot::versionTag(versions);
    IMS_LOG(kMilestone, "PresenceTupleWrapper::get full string: %s", version.c_str());
}

void logMerged(const PresTupleInfo& entry) {
    IMS_LOG(kMilestone, "PresenceTupleWrapper::populatePresTupleWrapperArray %s version updated to: %s",
            entry.featureTag.c_str(), entry.version.c_str());
}

}  // namespace

PresenceTupleWrapper::PresenceTupleWrapper(const xrRichPresenceInfo* record) {
    IMS_LOG(kDetail, "PresenceTupleWrapper constr()");
    if (record == nullptr) {
        IMS_LOG(kError, "PresenceTupleWrapper constr() Invalid Param");
        return;
    }
    const uce::TupleFields tuple = uce::fieldsOf(*record);
    const std::optional<uce::Capability> capability = uce::capabilityOfService(tuple.service);
    mFeatureTag = featureTagOf(capability);
    if (isChatbot(capability)) {
        mVersion = botVersionOf(tuple.service.version);
    }
    mContact = tuple.contact;
    mTimestamp = tuple.timestamp;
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
        writeVersionTag(info.version, mVersion);
    }
    info.featureTag = std::move(mFeatureTag);
    info.contactUri = std::move(mContact);
    info.timestamp = std::move(mTimestamp);
}

void PresenceTupleWrapper::populatePresTupleWrapperArray(std::vector<PresenceTupleWrapper>& out,
                                                         const xrRichPresenceInfo* records, unsigned short count) {
    const std::vector<PresTupleInfo> entries = uce::TupleInfos(records, count).takeBare();
    out.reserve(out.size() + entries.size());
    for (const PresTupleInfo& entry : entries) {
        out.emplace_back(entry);
    }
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

namespace uce {

TupleFields fieldsOf(const xrRichPresenceInfo& record) {
    return {{record.serviceId, record.version, record.audio != 0, record.video != 0}, record.contact, record.timestamp};
}

TupleInfos::TupleInfos(size_t expected) {
    IMS_LOG(kFlow, "PresenceTupleWrapper::populatePresTupleWrapperArray called");
    mInfos.reserve(expected);
}

TupleInfos::TupleInfos(const xrRichPresenceInfo* records, size_t count) : TupleInfos(count) {
    for (size_t i = 0; i < count; ++i) {
        add(fieldsOf(records[i]));
    }
}

void TupleInfos::add(const TupleFields& tuple) {
    IMS_LOG(kDetail, "PresenceTupleWrapper constr()");
    const std::optional<Capability> capability = capabilityOfService(tuple.service);
    std::optional<size_t>* first = nullptr;
    if (isChatbot(capability)) {
        first = capability == kChatbot ? &mChatbot : &mChatbotSa;
        if (*first) {
            PresTupleInfo& merged = mInfos[**first];
            merged.version.append(",").append(botVersionOf(tuple.service.version));
            logMerged(merged);
            return;
        }
        *first = mInfos.size();
    }
    PresTupleInfo& entry = mInfos.emplace_back();
    entry.featureTag = featureTagOf(capability);
    entry.contactUri = tuple.contact;
    entry.timestamp = tuple.timestamp;
    if (first != nullptr) {
        entry.version = botVersionOf(tuple.service.version);
    }
}

std::vector<PresTupleInfo> TupleInfos::take() && {
    std::optional<size_t> chatbots[] = {mChatbot, mChatbotSa};
    std::sort(std::begin(chatbots), std::end(chatbots));  // `getHidlVec` writes the versions in the entries' order
    for (const std::optional<size_t>& index : chatbots) {
        if (index) {
            std::string& version = mInfos[*index].version;
            writeVersionTag(version, version);
        }
    }
    return std::move(mInfos);
}

}  // namespace uce
