// Reading resource-lists documents, and the context of that schema. Names are matched as written, so the elements must
// come without a prefix. XMLContext.h says who owns what and which threads may call.
#pragma once

#include "xml/inc/ResourceList.h"
#include "xml/inc/ResourceListsMarshaller.h"
#include "xml/inc/TreeBuilder.h"
#include "xml/inc/XMLContext.h"

class XMLResourceListsDecoder final : public xml::TreeBuilder {
public:
    int ProcessAttribute(const char* element, const char* attribute, const char* value) override;
    int ProcessElement(const char* name, const char* value) override;

private:
    bool openOrClose(XMLElement& open, const char* name, const char* value);
};

class ResourceListsUnMarshaller final : public XMLUnMarshaller {
public:
    xr_resource_lists* UnMarshall(const char* text) override;
    xr_resource_lists* UnMarshall(XMLFile* file) override;
};

class ResourceListsDataBinder final : public XMLObjectFactory {
public:
    xr_resource_lists* CreateRootElement() override;

    // New empty elements, which the caller owns.
    xr_listType* CreateListType();
    xr_externalType* CreateExternalType();
    xr_entryType* CreateEntryType();
    xr_entry_refType* CreateEntryRefType();
    xr_display_nameType* CreateDisplayNameType();
};

class ResourceListsContext final : public XMLContext {
public:
    Resource_listsMarshall* createMarshaller() override;
    ResourceListsUnMarshaller* createUnMarshaller() override;
    ResourceListsDataBinder* createBinderFactory() override;
};
