/*
 * Writes a tree of resource lists as XML text, going down from the root and recursing into nested
 * lists. Marshall checks the type of the root and gives run a callback that emits the elements in
 * document order. A start tag may stay open while attributes are added, so the last one written
 * has to close it. The element methods share startMember for everything up to the display name and
 * then write the end tag themselves.
 */
#include "xml/inc/ResourceListsMarshaller.h"

#include <utility>
#include <vector>

#include "imsframework/ImsLog.h"

using Row = e_XmlStrRef;

char* Resource_listsMarshall::Marshall(XMLElement* root) {
    static constexpr LogTexts kTexts{
        .started = "<XML Module>: Resource_listsMarshall :: Marshall",
        .droppingPrevious = "<XML Module>: Resource_listsMarshall :: Marshall: Deleting mResourceListsXml",
        .finished = "<XML Module>: Resource_listsMarshall XML %s",
        .failed = "<XML Module>: Resource_listsMarshall XML Failed!",
    };
    const auto* lists = xml::as<xr_resource_lists>(root);
    // A root of another type is turned away here as well, with the same message as a NULL one.
    if (lists == nullptr) {
        IMS_LOG(kDetail, "<XML Module>: Resource_listsMarshall :: Marshall: Received Object is NULL");
        return nullptr;
    }
    return run(kTexts, mResourceListsXml, [&] {
        AddResource_listsElementToXml(*lists);
        return true;
    });
}

void Resource_listsMarshall::AddResource_listsElementToXml(const xr_resource_lists& root) {
    IMS_LOG(kDetail, "<XML Module>: AddResource_listsElementToXml");
    // The tag stays open for the namespace declarations, and only the last of them closes it. A
    // declaration added later has to go before that one, or the closing has to move to it.
    start(Row::kResourceLists, Tag::kStaysOpen);
    defaultNamespace(Row::kResourceListsNamespace);
    prefixedNamespace(Row::kXsiPrefix, Row::kXsiNamespace, Tag::kStaysOpen);
    prefixedNamespace(Row::kCopyControlPrefix, Row::kCopyControlNamespace, Tag::kCloses);
    for (const xr_listType* list : root.mLists) {
        AddListElementToXml(*list);
    }
    end(Row::kResourceLists);
}

// Calls itself for a list within a list, so the call depth follows the nesting of the tree.
// Children are written in their stored order, and one that is none of the four types is passed
// over.
void Resource_listsMarshall::AddListElementToXml(const xr_listType& list) {
    IMS_LOG(kDetail, "<XML Module>: AddListElementToXml");
    startMember(Row::kList, Row::kName, list.mName.get(), list);
    for (const XMLElement* child : list.mChildren) {
        if (const auto* entry = xml::as<xr_entryType>(child)) {
            AddEntryElementToXml(*entry);
        } else if (const auto* entryRef = xml::as<xr_entry_refType>(child)) {
            AddEntryRefElementToXml(*entryRef);
        } else if (const auto* external = xml::as<xr_externalType>(child)) {
            AddExternalElementToXml(*external);
        } else if (const auto* inner = xml::as<xr_listType>(child)) {
            AddListElementToXml(*inner);
        }
    }
    end(Row::kList);
}

void Resource_listsMarshall::AddExternalElementToXml(const xr_externalType& external) {
    IMS_LOG(kDetail, "<XML Module>: AddExternalElementToXml");
    startMember(Row::kExternal, Row::kAnchor, external.mAnchor.get(), external);
    end(Row::kExternal);
}

void Resource_listsMarshall::AddEntryElementToXml(const xr_entryType& entry) {
    IMS_LOG(kDetail, "<XML Module>: AddEntryElementToXml");
    // An entry without a URI is left out whole, with its display name and other attributes, while
    // its siblings are still written. A list without a name or an external without an anchor is
    // written all the same, only without that attribute.
    if (entry.mUri == nullptr) {
        IMS_LOG(kError, "<XML Module>: AddEntryElementToXml Uri mandatory attribute");
        return;
    }
    startMember(Row::kEntry, Row::kUri, entry.mUri.get(), entry);
    end(Row::kEntry);
}

void Resource_listsMarshall::AddEntryRefElementToXml(const xr_entry_refType& entryRef) {
    IMS_LOG(kDetail, "<XML Module>: AddEntryRefElementToXml");
    // Tested before startMember, so that a reference left out leaves no half-written tag behind.
    if (entryRef.mRef == nullptr) {
        IMS_LOG(kError, "<XML Module>: AddEntryRefElementToXml attribute: ref mandatory attribute");
        return;
    }
    startMember(Row::kEntryRef, Row::kRef, entryRef.mRef.get(), entryRef);
    end(Row::kEntryRef);
}

// Writes the start tag, the attributes and the display name, but no end tag: the caller must
// follow with end() for the same element. The element's own attribute comes before the extra ones,
// and extra pairs without a name are dropped.
void Resource_listsMarshall::startMember(Row element, Row ownName, const char* ownValue,
                                         const xml::ListMember& member) {
    // Gathered first, because the last attribute that is really written closes the tag.
    std::vector<std::pair<const char*, const char*>> attributes;
    if (ownValue != nullptr) {
        attributes.emplace_back(text(ownName), ownValue);
    }
    for (const xr_AttributeValuePair* pair : member.mAttributes) {
        if (pair->mName != nullptr) {
            attributes.emplace_back(pair->mName.get(), pair->mValue.get());
        }
    }
    // Counts down to the closing attribute: with three attributes, `left` becomes 2, 1 and 0, and
    // the third closes the tag. With none, the loop does not run, so start() has to close the tag
    // itself.
    size_t left = attributes.size();
    start(element, left == 0 ? Tag::kCloses : Tag::kStaysOpen);
    for (const auto& [name, value] : attributes) {
        attribute(name, value, --left == 0 ? Tag::kCloses : Tag::kStaysOpen);
    }
    // Comes after the attributes because the start tag must be closed before a child element can
    // follow.
    if (member.mDisplayName != nullptr && member.mDisplayName->mText != nullptr) {
        leaf(Row::kDisplayName, member.mDisplayName->mText.get());
    }
}
