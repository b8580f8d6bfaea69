// The documents of a list NOTIFY by the Content-ID that its resources name as their cid, without regard to case: while
// the parts are decoded, which of them are still wanted; at delivery, which document and tuples each resource gets.
// One per NOTIFY, on one thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "aidl/uceaidlservice/Presence.h"
#include "uce/PresenceRecords.h"

namespace uce {

class ListDocuments {
public:
    // What the resources of one cid are given: the first document that came with that Content-ID.
    struct Entry {
        std::string_view key;        // the cid, lowercased
        uint32_t firstPosition = 0;  // on the list's chain, of the first resource that names it
        unsigned usesLeft = 0;       // the resources still to be given it
        bool arrived = false;
        uint32_t tupleCount = 0;
        char contentId[kIdCapacity] = "";  // as the document came with it
        std::string entity;
        // In the listeners' form, once made; until then, for a collector filled elsewhere, in its records.
        std::optional<std::vector<uceaidlservice::PresTupleInfo>> tuples;
        const xrRichPresenceInfo* records = nullptr;
    };

    // The table keeps copies of the list's cids.
    explicit ListDocuments(const xrRichPresenceNotifyList& list);
    // It holds views of its own texts.
    ListDocuments(const ListDocuments&) = delete;
    ListDocuments& operator=(const ListDocuments&) = delete;

    // The entry that a document of `contentId` would reach: one that a resource names, and that no earlier document
    // took. Nothing when there is none.
    std::optional<uint32_t> waitingEntry(const char* contentId);
    // The document of `contentId`, with its tuples, arrived for `entry`, which `waitingEntry` gave for that Content-ID
    // since the last `add`.
    void add(uint32_t entry, const char* contentId, std::string_view entity, uint32_t tupleCount,
             std::vector<uceaidlservice::PresTupleInfo> tuples);
    // The same for a document of a collector, which outlives the table, and whose records are converted when a
    // resource first needs them.
    void add(const xrPresenceNotifyDocument& document);
    // The entry of the cid of the resource at `position` on the list's chain.
    Entry& of(size_t position) { return mEntries[mEntryOf[position]]; }

private:
    // A Content-ID as a collected document holds it, lowercased.
    struct Key {
        explicit Key(const char* contentId);
        std::string_view view() const { return {text, length}; }

        char text[kIdCapacity];
        size_t length;
    };

    // The entry that is still waiting for a document of `contentId`, or null.
    Entry* waiting(const char* contentId);
    // The entry of `key`, or null.
    Entry* find(const Key& key);
    // Takes `entry` for the document of `contentId`.
    static void take(Entry& entry, const char* contentId);

    std::string mKeys;  // the keys of the entries, one after another
    // One per cid, in the order of their keys: a sender could pick ids that collide in a hash table.
    std::vector<Entry> mEntries;
    std::vector<uint32_t> mEntryOf;  // by position on the list's chain
    // Parts mostly come in the order of the resources that name them: the entry of the resource after the one found
    // last is the first that `find` tries.
    uint32_t mNextPosition = 0;
};

}  // namespace uce
