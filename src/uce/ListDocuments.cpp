#include "uce/ListDocuments.h"

#include <utility>

#include "uce/Capabilities.h"

namespace uce {

ListDocuments::ListDocuments(const xrRichPresenceNotifyList& list) {
    for (const xrResourceInfo* resource = list.resources; resource != nullptr; resource = resource->next) {
        ++mByCid[keyOf(resource->cid)].usesLeft;
    }
}

bool ListDocuments::isWanted(const char* contentId) const {
    const auto found = mByCid.find(keyOf(contentId));
    return found != mByCid.end() && found->second.document == nullptr;
}

void ListDocuments::add(const xrPresenceNotifyDocument& document,
                        std::optional<std::vector<uceaidlservice::PresTupleInfo>> tuples) {
    const auto found = mByCid.find(keyOf(document.contentId));
    if (found != mByCid.end() && found->second.document == nullptr) {
        found->second.document = &document;
        found->second.tuples = std::move(tuples);
    }
}

ListDocuments::Entry& ListDocuments::of(const xrResourceInfo& resource) {
    return mByCid[keyOf(resource.cid)];
}

std::string ListDocuments::keyOf(const char* contentId) {
    char field[kIdCapacity];
    setField(field, contentId);
    return lowerCased(field);
}

}  // namespace uce
