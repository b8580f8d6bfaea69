#pragma once

#include <string>

#include "xml/inc/DocumentWriter.h"
#include "xml/inc/ResourceList.h"

// Writes a resource-lists document. An entry without a uri and an entry-ref without a ref are left out. XMLContext.h
// says who owns what and which threads may call.
class Resource_listsMarshall final : public xml::DocumentWriter {
public:
    using DocumentWriter::Marshall;
    char* Marshall(XMLElement* root) override;

private:
    void AddResource_listsElementToXml(const xr_resource_lists& root);
    void AddListElementToXml(const xr_listType& list);
    void AddExternalElementToXml(const xr_externalType& external);
    void AddEntryElementToXml(const xr_entryType& entry);
    void AddEntryRefElementToXml(const xr_entry_refType& entryRef);

    // The start tag with all its attributes, and the display name.
    void startMember(e_XmlStrRef element, e_XmlStrRef ownName, const char* ownValue, const xml::ListMember& member);

    std::string mResourceListsXml;
};
