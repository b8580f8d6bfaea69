#include "uce/ListDocuments.h"

#include <utility>

#include "uce/Capabilities.h"

namespace uce {

ListDocuments::Key::Key(const char* contentId) {
    setField(text, contentId);
    lowerInPlace(text);
}

ListDocuments::ListDocuments(const xrRichPresenceNotifyList& list) {
    for (const xrResourceInfo* resource = list.resources; resource != nullptr; resource = resource->next) {
        ++entryOf(resource->cid).usesLeft;
    }
}

bool ListDocuments::isWanted(const char* contentId) const {
    const auto found = mByCid.find(Key(contentId).view());
    return found != mByCid.end() && found->second.document == nullptr;
}

void ListDocuments::add(const xrPresenceNotifyDocument& document,
                        std::optional<std::vector<uceaidlservice::PresTupleInfo>> tuples) {
    const auto found = mByCid.find(Key(document.contentId).view());
    if (found != mByCid.end() && found->second.document == nullptr) {
        found->second.document = &document;
        found->second.tuples = std::move(tuples);
    }
}

ListDocuments::Entry& ListDocuments::of(const xrResourceInfo& resource) {
    return entryOf(resource.cid);
}

ListDocuments::Entry& ListDocuments::entryOf(const char* contentId) {
    const Key key(contentId);
    auto found = mByCid.find(key.view());
    if (found == mByCid.end()) {
        found = mByCid.emplace(key.view(), Entry{}).first;
    }
    return found->second;
}

}  // namespace uce
