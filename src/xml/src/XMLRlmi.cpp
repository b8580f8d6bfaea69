/*
 * Reads a list document of resources and their instances into a tree of elements. ProcessElement
 * first reduces a tag to an enum value and a start or end flag, then treats the list as the root
 * and leaves the other known elements to openOrClose, which works on whichever element is on top
 * of the stack. UnMarshall uses a new decoder for each call, so no state passes from one document
 * to the next.
 */
#include "xml/inc/XMLRlmi.h"

#include <string_view>

#include "xml/inc/XMLFile.h"

// The elements that the reader knows, and those that it does not.
enum class XMLListDecoder::Element { kList, kResource, kInstance, kName, kUnknown };

namespace {

using Rlmi = XMLListDecoder::Element;

// Case matters, and a name of any other length is unknown without a comparison: "names" has 5
// letters and goes straight to the default.
Rlmi rlmiElement(std::string_view element) {
    // By length first, which tells most names apart.
    switch (element.size()) {
        case 4:
            return element == "list" ? Rlmi::kList : element == "name" ? Rlmi::kName : Rlmi::kUnknown;
        case 8:
            return element == "resource" ? Rlmi::kResource : element == "instance" ? Rlmi::kInstance : Rlmi::kUnknown;
        default:
            return Rlmi::kUnknown;
    }
}

}  // namespace

int XMLListDecoder::ProcessAttribute(const char* element, const char* attribute, const char* value) {
    static constexpr KnownAttribute kKnown[] = {
        {"resource", "uri"}, {"instance", "id"},  {"instance", "state"}, {"instance", "cid"}, {"instance", "reason"},
        {"list", "uri"},     {"list", "version"}, {"list", "fullState"}, {"list", "cid"},
    };
    return offerAttribute(kKnown, element, attribute, value);
}

int XMLListDecoder::ProcessElement(const char* name, const char* value) {
    if (name == nullptr) {
        return kBadArgument;
    }
    // Each tag is named once, its end tag by the name after the '/'.
    const std::string_view tag = name;
    const bool isEnd = tag.starts_with('/');
    // "/list" becomes kList with isEnd set. A lone "/" leaves an empty name, whose length 0 makes
    // it kUnknown.
    const Rlmi element = rlmiElement(tag.substr(isEnd ? 1 : 0));
    if (passesOver(name, element != Rlmi::kUnknown)) {
        return kHandled;
    }
    XMLElement* open = top();
    if (element == Rlmi::kList) {
        isEnd ? pop() : openRoot(std::make_unique<xr_list>());
    } else if (open != nullptr && !openOrClose(*open, element, isEnd, name, value)) {
        // Reached when openOrClose returns false: the open element gets the tag itself, with no
        // child object.
        open->ProcessUnMarshall(name, value, nullptr);
    }
    return kHandled;
}

// False for a tag that has no class, or no place in `open`.
bool XMLListDecoder::openOrClose(XMLElement& open, Rlmi element, bool isEnd, const char* name, const char* value) {
    // ProcessElement deals with kList before it calls this, so from there the default case sees
    // only kUnknown.
    switch (element) {
        case Rlmi::kResource:
            return isEnd ? close<xr_resource>(open) : openChild<xr_resource>(open, name, value);
        case Rlmi::kInstance:
            return isEnd ? close<xr_instance>(open) : openChild<xr_instance>(open, name, value);
        case Rlmi::kName:
            // A name element carries text, which arrives with its end tag; the other two close
            // without any.
            return isEnd ? closeWithText<xr_name>(open, name, value) : openChild<xr_name>(open, name, value);
        default:
            return false;
    }
}

xr_list* ListUnMarshaller::UnMarshall(const char* text) {
    // The unchecked cast relies on ProcessElement giving openRoot only an xr_list.
    return static_cast<xr_list*>(XMLListDecoder().read(text));
}

xr_list* ListUnMarshaller::UnMarshall(std::string_view text) {
    return static_cast<xr_list*>(XMLListDecoder().read(text));
}

xr_list* ListUnMarshaller::UnMarshall(XMLFile* file) {
    return file != nullptr ? UnMarshall(file->Read()) : nullptr;
}

xr_list* ListDataBinder::CreateRootElement() {
    return new xr_list;
}

ListMarshaller* ListContext::createMarshaller() {
    return renew<ListMarshaller>(mMarshaller);
}

ListUnMarshaller* ListContext::createUnMarshaller() {
    return renew<ListUnMarshaller>(mUnMarshaller);
}

ListDataBinder* ListContext::createBinderFactory() {
    return renew<ListDataBinder>(mBinderFactory);
}
