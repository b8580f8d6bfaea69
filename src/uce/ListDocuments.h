// The documents of a list NOTIFY by the Content-ID that its resources name as their cid, without regard to case: while
// the parts are decoded, which of them are still wanted; at delivery, which document and tuples each resource gets.
// One per NOTIFY, on one thread.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "aidl/uceaidlservice/Presence.h"
#include "uce/PresenceRecords.h"

namespace uce {

class ListDocuments {
public:
    struct Entry {
        const xrPresenceNotifyDocument* document = nullptr;                // the first that came with this Content-ID
        unsigned usesLeft = 0;                                             // the resources still to be given it
        std::optional<std::vector<uceaidlservice::PresTupleInfo>> tuples;  // in the listeners' form, once made
    };

    explicit ListDocuments(const xrRichPresenceNotifyList& list);

    // Whether a document of `contentId` would reach a resource: one names it, and no earlier document took it.
    bool isWanted(const char* contentId) const;
    // A document that arrived, with its tuples if they were converted while it was decoded. Only the first of a
    // Content-ID counts; the collector owns the document, and outlives this table.
    void add(const xrPresenceNotifyDocument& document,
             std::optional<std::vector<uceaidlservice::PresTupleInfo>> tuples = std::nullopt);
    // The entry of the resource's cid.
    Entry& of(const xrResourceInfo& resource);

private:
    // A Content-ID as a collected document holds it, lowercased.
    struct Key {
        explicit Key(const char* contentId);
        std::string_view view() const { return text; }

        char text[kIdCapacity];
    };

    Entry& entryOf(const char* contentId);

    // A tree, because a sender could pick ids that collide in a hash table. Looked up by view, without a copy.
    std::map<std::string, Entry, std::less<>> mByCid;
};

}  // namespace uce
