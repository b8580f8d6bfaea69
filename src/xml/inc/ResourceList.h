// The elements of a resource-lists document (RFC 4826), named after the schema's types. XMLElement.h says who owns
// what.
#pragma once

#include <memory>

#include "xml/inc/XMLElement.h"
#include "xml/inc/XMLList.h"

class xr_display_nameType final : public XMLElement {
public:
    static constexpr xml::ClassTexts kTexts{"xr_display_nameType", "DisplayNameType"};
    xr_display_nameType();
    int ProcessUnMarshall(const char* name, const char* value, XMLElement* child) override;

    xml::Text mText;
};

namespace xml {

// What can stand in a list. Each kind adds the one attribute that is its own.
class ListMember : public XMLElement {
public:
    int ProcessUnMarshall(const char* name, const char* value, XMLElement* child) override;
    int ProcessUnMarshallAttribute(const char* name, const char* value, XMLAttribute* attribute) override;

    std::unique_ptr<xr_display_nameType> mDisplayName;
    OwnedList<XMLElement> mExtensions;
    OwnedList<xr_AttributeValuePair> mAttributes;

protected:
    using XMLElement::XMLElement;
};

}  // namespace xml

class xr_externalType final : public xml::ListMember {
public:
    static constexpr xml::ClassTexts kTexts{"xr_externalType", "ExternalType"};
    xr_externalType();
    int ProcessUnMarshallAttribute(const char* name, const char* value, XMLAttribute* attribute) override;

    xml::Text mAnchor;
};

class xr_entryType final : public xml::ListMember {
public:
    static constexpr xml::ClassTexts kTexts{"xr_entryType", "EntryType"};
    xr_entryType();
    int ProcessUnMarshallAttribute(const char* name, const char* value, XMLAttribute* attribute) override;

    xml::Text mUri;
};

class xr_entry_refType final : public xml::ListMember {
public:
    static constexpr xml::ClassTexts kTexts{"xr_entry_refType", "EntryRefType"};
    xr_entry_refType();
    int ProcessUnMarshallAttribute(const char* name, const char* value, XMLAttribute* attribute) override;

    xml::Text mRef;
};

class xr_listType final : public xml::ListMember {
public:
    static constexpr xml::ClassTexts kTexts{"xr_listType", "ListType"};
    xr_listType();
    int ProcessUnMarshall(const char* name, const char* value, XMLElement* child) override;
    int ProcessUnMarshallAttribute(const char* name, const char* value, XMLAttribute* attribute) override;

    // Keeps a copy of a non-NULL name, which it does not change. Returns 1.
    int setNameValue(char* name);
    // Takes over a list of xr_AttributeValuePair with its keys. Returns 1.
    int setAnyAttributeValue(XrSingleElementList* attributes);
    XrSingleElementList* getAnyAttributeValue() const;

    xml::OwnedList<XMLElement> mChildren;  // lists, externals, entries and entry-refs in document order
    xml::Text mName;
};

class xr_resource_lists final : public XMLElement {
public:
    static constexpr xml::ClassTexts kTexts{"xr_resource_lists", "ResourceLists", "XMLObject"};
    xr_resource_lists();
    int ProcessUnMarshall(const char* name, const char* value, XMLElement* child) override;
    virtual int IsRootElement() const;

    xml::OwnedList<xr_listType> mLists;
};
