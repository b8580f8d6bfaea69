#include "uce/ListDocuments.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

#include "uce/Capabilities.h"

namespace uce {

ListDocuments::Key::Key(const char* contentId) : length(std::string_view(contentId).copy(text, sizeof text - 1)) {
    text[length] = '\0';
    lowerInPlace({text, length});
}

ListDocuments::ListDocuments(const xrRichPresenceNotifyList& list) {
    size_t length = 0;
    for (const xrResourceInfo* resource = list.resources; resource != nullptr; resource = resource->next) {
        length += std::strlen(resource->cid) + 1;
    }
    mKeys.reserve(length);                                    // so that the views of the keys stay where they are
    std::vector<std::pair<std::string_view, uint32_t>> keys;  // with the positions of their resources
    keys.reserve(list.resourceCount);
    for (const xrResourceInfo* resource = list.resources; resource != nullptr; resource = resource->next) {
        const size_t start = mKeys.size();
        mKeys.append(resource->cid);
        const std::span<char> key(&mKeys[start], mKeys.size() - start);
        lowerInPlace(key);
        mKeys.push_back('\0');
        keys.emplace_back(std::string_view(key.data(), key.size()), static_cast<uint32_t>(keys.size()));
    }
    std::sort(keys.begin(), keys.end());
    mEntries.reserve(keys.size());
    mEntryOf.resize(keys.size());
    for (const auto& [key, position] : keys) {
        if (mEntries.empty() || mEntries.back().key != key) {
            Entry& entry = mEntries.emplace_back();
            entry.key = key;
            entry.firstPosition = position;
        }
        ++mEntries.back().usesLeft;
        mEntryOf[position] = mEntries.size() - 1;
    }
}

// Keys are unique: whether the guess or the search finds the entry, it is the same one.
ListDocuments::Entry* ListDocuments::find(const Key& key) {
    if (mNextPosition < mEntryOf.size()) {
        Entry& guess = mEntries[mEntryOf[mNextPosition]];
        if (guess.key == key.view()) {
            ++mNextPosition;
            return &guess;
        }
    }
    const auto found = std::lower_bound(mEntries.begin(), mEntries.end(), key.view(),
                                        [](const Entry& entry, std::string_view sought) { return entry.key < sought; });
    if (found == mEntries.end() || found->key != key.view()) {
        return nullptr;
    }
    mNextPosition = found->firstPosition + 1;
    return &*found;
}

std::optional<uint32_t> ListDocuments::waitingEntry(const char* contentId) {
    const Entry* entry = find(Key(contentId));
    if (entry == nullptr || entry->arrived) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(entry - mEntries.data());
}

ListDocuments::Entry* ListDocuments::waiting(const char* contentId) {
    Entry* entry = find(Key(contentId));
    if (entry == nullptr || entry->arrived) {
        return nullptr;
    }
    take(*entry, contentId);
    return entry;
}

void ListDocuments::take(Entry& entry, const char* contentId) {
    entry.arrived = true;
    setField(entry.contentId, contentId);
}

void ListDocuments::add(uint32_t entry, const char* contentId, std::string_view entity, uint32_t tupleCount,
                        std::vector<uceaidlservice::PresTupleInfo> tuples) {
    Entry& taken = mEntries[entry];
    take(taken, contentId);
    taken.entity = entity;
    taken.tupleCount = tupleCount;
    taken.tuples = std::move(tuples);
}

void ListDocuments::add(const xrPresenceNotifyDocument& document) {
    if (Entry* entry = waiting(document.contentId)) {
        entry->entity = document.entity;
        entry->tupleCount = document.tupleCount;
        entry->records = document.tuples;
    }
}

}  // namespace uce
