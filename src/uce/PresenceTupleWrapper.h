// A presence tuple as the per-SIM clients see it: the SIP feature tag of one service of one contact. A value: one
// thread at a time uses it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "aidl/uceaidlservice/Presence.h"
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
    // What `populatePresTupleWrapperArray` does, one record at a time, for records that do not all exist at once.
    class Appender {
    public:
        explicit Appender(std::vector<PresenceTupleWrapper>& out);
        void add(const xrRichPresenceInfo& record);

    private:
        std::vector<PresenceTupleWrapper>& mOut;
        std::optional<size_t> mChatbotIndex;
        std::optional<size_t> mChatbotSaIndex;
    };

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
