#include "xml/inc/XMLRlmi.h"

#include <string_view>

#include "xml/inc/XMLFile.h"

namespace {

// The elements that the reader knows, by their start tag.
bool isRlmiElement(std::string_view tag) {
    return tag == "list" || tag == "resource" || tag == "instance" || tag == "name";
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
    const std::string_view tag = name;
    if (passesOver(name, isRlmiElement(tag))) {
        return kHandled;
    }
    XMLElement* open = top();
    if (tag == "list") {
        openRoot(std::make_unique<xr_list>());
    } else if (tag == "/list") {
        pop();
    } else if (open != nullptr && !openOrClose(*open, name, value)) {
        open->ProcessUnMarshall(name, value, nullptr);
    }
    return kHandled;
}

// False for a tag that has no class, or no place in `open`.
bool XMLListDecoder::openOrClose(XMLElement& open, const char* name, const char* value) {
    const bool isEnd = *name == '/';
    const std::string_view element = isEnd ? name + 1 : name;
    if (element == "resource") {
        return isEnd ? close<xr_resource>(open) : openChild<xr_resource>(open, name, value);
    }
    if (element == "instance") {
        return isEnd ? close<xr_instance>(open) : openChild<xr_instance>(open, name, value);
    }
    if (element == "name") {
        return isEnd ? closeWithText<xr_name>(open, name, value) : openChild<xr_name>(open, name, value);
    }
    return false;
}

xr_list* ListUnMarshaller::UnMarshall(const char* text) {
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
