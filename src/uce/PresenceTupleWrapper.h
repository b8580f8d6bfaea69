// A presence tuple as the per-SIM clients see it: the SIP feature tag of one service of one contact. A value: one
// thread at a time uses it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "aidl/uceaidlservice/Presence.h"
#include "uce/Capabilities.h"
#include "uce/PresenceRecords.h"

class PresenceTupleWrapper {
public:
    // The feature tag stays empty when the record's service id and version name no known service.
    explicit PresenceTupleWrapper(const xrRichPresenceInfo* record);
    explicit PresenceTupleWrapper(const uceaidlservice::PresTupleInfo& info);

    PresenceTupleWrapper(const PresenceTupleWrapper&) = default;
    PresenceTupleWrapper(PresenceTupleWrapper&&) = default;
    PresenceTupleWrapper& operator=(const PresenceTupleWrapper&) = default;
    PresenceTupleWrapper& operator=(PresenceTupleWrapper&&) = default;
    virtual ~PresenceTupleWrapper() = default;

    // The version of `info` is written for the chatbot services only.
    void get(uceaidlservice::PresTupleInfo& info) const;

    // Appends an entry per record, except that all tuples of one chatbot service add their versions to the entry of
    // the first.
    static void populatePresTupleWrapperArray(std::vector<PresenceTupleWrapper>& out, const xrRichPresenceInfo* records,
                                              unsigned short count);

    static std::vector<uceaidlservice::PresTupleInfo> getHidlVec(std::vector<PresenceTupleWrapper>& wrappers);
    // The same, without copying the texts.
    static std::vector<uceaidlservice::PresTupleInfo> getHidlVec(std::vector<PresenceTupleWrapper>&& wrappers);

private:
    void moveInto(uceaidlservice::PresTupleInfo& info) &&;
    bool isChatbotService() const;

    std::string mFeatureTag;
    std::string mContact;
    std::string mTimestamp;
    std::string mVersion;  // of a chatbot service: "#=1", "#=2" or several of them, with commas between
};

namespace uce {

// What the conversion reads of a tuple, cut as the fields of its record would cut it.
struct TupleFields {
    TupleService service;
    std::string_view contact;
    std::string_view timestamp;
};

TupleFields fieldsOf(const xrRichPresenceInfo& record);

// The tuples of one document as the per-SIM clients get them, made from each tuple as it comes: what
// `populatePresTupleWrapperArray` and then `getHidlVec` make of their records, with the same log lines, and no record
// or wrapper in between.
class TupleInfos {
public:
    explicit TupleInfos(size_t expected = 0);
    // Of records that exist all at once.
    TupleInfos(const xrRichPresenceInfo* records, size_t count);

    void add(const TupleFields& tuple);
    // The entries in the order of their first tuples.
    std::vector<uceaidlservice::PresTupleInfo> take() &&;
    // The same, with the versions of a chatbot service as a wrapper holds them.
    std::vector<uceaidlservice::PresTupleInfo> takeBare() && { return std::move(mInfos); }

private:
    std::vector<uceaidlservice::PresTupleInfo> mInfos;
    std::optional<size_t> mChatbot;  // the entries of the chatbot services
    std::optional<size_t> mChatbotSa;
};

}  // namespace uce
