/*
 * Turns the tags and attributes that a parser reports into the fields of a tree of lists, entries,
 * references and external links. Text comes with a closing tag, whose name starts with a slash,
 * and attributes come through a hook of their own. Each member type picks out its one attribute
 * and leaves the others to the shared ListMember base. The result of a hook tells the caller
 * whether the item was accepted or refused.
 */
#include "xml/inc/ResourceList.h"

#include "xml/src/ElementFields.h"

xr_display_nameType::xr_display_nameType() : XMLElement(kTexts) {}

int xr_display_nameType::ProcessUnMarshall(const char* name, const char* value, XMLElement* child) {
    return xml::equals(name, "/display-name") ? xml::takeText(mText, value, child) : kAccepted;
}

// Fallback for tags that a derived type does not claim. A display name has its own field, and
// whatever else arrives goes to the extensions.
int xml::ListMember::ProcessUnMarshall(const char* name, const char* value, XMLElement* child) {
    if (xml::equals(name, "display-name")) {
        return takeChild(mDisplayName, child);
    }
    return takeExtension(mExtensions, name, value, child);
}

int xml::ListMember::ProcessUnMarshallAttribute(const char*, const char*, XMLAttribute* attribute) {
    return takeUnknownAttribute(mAttributes, attribute);
}

xr_externalType::xr_externalType() : ListMember(kTexts) {}

int xr_externalType::ProcessUnMarshallAttribute(const char* name, const char* value, XMLAttribute* attribute) {
    return xml::equals(name, "anchor") ? xml::takeText(mAnchor, value, attribute)
                                       : ListMember::ProcessUnMarshallAttribute(name, value, attribute);
}

xr_entryType::xr_entryType() : ListMember(kTexts) {}

int xr_entryType::ProcessUnMarshallAttribute(const char* name, const char* value, XMLAttribute* attribute) {
    return xml::equals(name, "uri") ? xml::takeText(mUri, value, attribute)
                                    : ListMember::ProcessUnMarshallAttribute(name, value, attribute);
}

xr_entry_refType::xr_entry_refType() : ListMember(kTexts) {}

int xr_entry_refType::ProcessUnMarshallAttribute(const char* name, const char* value, XMLAttribute* attribute) {
    return xml::equals(name, "ref") ? xml::takeText(mRef, value, attribute)
                                    : ListMember::ProcessUnMarshallAttribute(name, value, attribute);
}

xr_listType::xr_listType() : ListMember(kTexts) {}

int xr_listType::ProcessUnMarshallAttribute(const char* name, const char* value, XMLAttribute* attribute) {
    return xml::equals(name, "name") ? xml::takeText(mName, value, attribute)
                                     : ListMember::ProcessUnMarshallAttribute(name, value, attribute);
}

int xr_listType::ProcessUnMarshall(const char* name, const char* value, XMLElement* child) {
    // Closing tags such as "/entry" match none of the four names, so they go to the base together
    // with display names and unknown tags.
    if (!xml::equals(name, "external") && !xml::equals(name, "entry") && !xml::equals(name, "entry-ref") &&
        !xml::equals(name, "list")) {
        return ListMember::ProcessUnMarshall(name, value, child);
    }
    // The name does not prove the type, so the type is checked too. The four kinds share one list,
    // which keeps their order in the document across kinds.
    const bool isMember = xml::isA<xr_entryType>(child) || xml::isA<xr_externalType>(child) ||
                          xml::isA<xr_entry_refType>(child) || xml::isA<xr_listType>(child);
    return isMember ? xml::takeAnyChild(mChildren, child) : kRefused;
}

int xr_listType::setNameValue(char* name) {
    return xml::takeText(mName, name, nullptr);
}

// The list passed in becomes the one that ListMember's attribute hook works on and that the
// marshaller writes out.
int xr_listType::setAnyAttributeValue(XrSingleElementList* attributes) {
    mAttributes.reset(attributes);
    return kAccepted;
}

XrSingleElementList* xr_listType::getAnyAttributeValue() const {
    return mAttributes.get();
}

xr_resource_lists::xr_resource_lists() : XMLElement(kTexts) {}

int xr_resource_lists::ProcessUnMarshall(const char* name, const char*, XMLElement* child) {
    // A prefix is enough: "list" and "lists" both lead to mLists. "/list" starts with the slash,
    // so it is accepted with nothing stored, and so is a NULL name, which reads as empty.
    return xml::view(name).starts_with("list") ? xml::takeChild(mLists, child) : kAccepted;
}

int xr_resource_lists::IsRootElement() const {
    return 1;
}
