/*
 * Turns the tags of a resource-lists document into a tree of elements, and creates blank elements
 * for callers that build a tree themselves. UnMarshall runs a fresh decoder over the text. As tags
 * arrive, ProcessElement opens or closes elements on the decoder's stack, so the top one is the
 * parent of whatever comes next, while ProcessAttribute passes values on together with a table of
 * the known pairs. Names are compared whole and by case, so one with a prefix matches none of
 * them.
 */
#include "xml/inc/XMLResourceList.h"

#include <string_view>

#include "xml/inc/XMLFile.h"

namespace {

// The elements that the reader knows, by their start tag.
bool isResourceListsElement(std::string_view tag) {
    return tag == "resource-lists" || tag == "list" || tag == "display-name" || tag == "external" || tag == "entry" ||
           tag == "entry-ref";
}

}  // namespace

int XMLResourceListsDecoder::ProcessAttribute(const char* element, const char* attribute, const char* value) {
    static constexpr KnownAttribute kKnown[] = {
        {"entry", "uri"}, {"list", "name"}, {"external", "anchor"}, {"entry-ref", "ref"}};
    return offerAttribute(kKnown, element, attribute, value);
}

int XMLResourceListsDecoder::ProcessElement(const char* name, const char* value) {
    if (name == nullptr) {
        return kBadArgument;
    }
    const std::string_view tag = name;
    if (passesOver(name, isResourceListsElement(tag))) {
        return kHandled;
    }
    XMLElement* open = top();
    if (tag == "resource-lists") {
        // The root is handed over as a unique_ptr, so the decoder owns it from here on.
        openRoot(std::make_unique<xr_resource_lists>());
    } else if (tag == "/resource-lists") {
        pop();
    } else if (open != nullptr && !openOrClose(*open, name, value)) {
        // A tag that openOrClose turned down still goes to the open element, with null in place of
        // a child object. With nothing open, the tag is dropped.
        open->ProcessUnMarshall(name, value, nullptr);
    }
    return kHandled;
}

// False for a tag that has no class, or no place in `open`.
bool XMLResourceListsDecoder::openOrClose(XMLElement& open, const char* name, const char* value) {
    const bool isEnd = *name == '/';
    // For "/entry" this is "entry" with isEnd set, so one comparison serves both tags.
    const std::string_view element = isEnd ? name + 1 : name;
    if (element == "entry") {
        return isEnd ? close<xr_entryType>(open) : openChild<xr_entryType>(open, name, value);
    }
    if (element == "list") {
        return isEnd ? close<xr_listType>(open) : openChild<xr_listType>(open, name, value);
    }
    if (element == "external") {
        return isEnd ? close<xr_externalType>(open) : openChild<xr_externalType>(open, name, value);
    }
    if (element == "entry-ref") {
        return isEnd ? close<xr_entry_refType>(open) : openChild<xr_entry_refType>(open, name, value);
    }
    if (element == "display-name") {
        // Of these elements only display-name takes its text on closing, so its end tag passes the
        // value along.
        return isEnd ? closeWithText<xr_display_nameType>(open, name, value)
                     : openChild<xr_display_nameType>(open, name, value);
    }
    return false;
}

xr_resource_lists* ResourceListsUnMarshaller::UnMarshall(const char* text) {
    // The cast is unchecked. It holds because this decoder gives openRoot nothing but an
    // xr_resource_lists.
    return static_cast<xr_resource_lists*>(XMLResourceListsDecoder().read(text));
}

xr_resource_lists* ResourceListsUnMarshaller::UnMarshall(XMLFile* file) {
    return file != nullptr ? UnMarshall(file->Read()) : nullptr;
}

xr_resource_lists* ResourceListsDataBinder::CreateRootElement() {
    return new xr_resource_lists;
}

xr_listType* ResourceListsDataBinder::CreateListType() {
    return new xr_listType;
}

xr_externalType* ResourceListsDataBinder::CreateExternalType() {
    return new xr_externalType;
}

xr_entryType* ResourceListsDataBinder::CreateEntryType() {
    return new xr_entryType;
}

xr_entry_refType* ResourceListsDataBinder::CreateEntryRefType() {
    return new xr_entry_refType;
}

xr_display_nameType* ResourceListsDataBinder::CreateDisplayNameType() {
    return new xr_display_nameType;
}

Resource_listsMarshall* ResourceListsContext::createMarshaller() {
    return renew<Resource_listsMarshall>(mMarshaller);
}

ResourceListsUnMarshaller* ResourceListsContext::createUnMarshaller() {
    return renew<ResourceListsUnMarshaller>(mUnMarshaller);
}

ResourceListsDataBinder* ResourceListsContext::createBinderFactory() {
    return renew<ResourceListsDataBinder>(mBinderFactory);
}
