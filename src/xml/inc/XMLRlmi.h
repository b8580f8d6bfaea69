// Reading RLMI documents, and the context of that schema. Names are matched as written, so the elements must come
// without a prefix. XMLContext.h says who owns what and which threads may call.
#pragma once

#include <string_view>

#include "xml/inc/ListMarshaller.h"
#include "xml/inc/Rlmi.h"
#include "xml/inc/TreeBuilder.h"
#include "xml/inc/XMLContext.h"

class XMLListDecoder final : public xml::TreeBuilder {
public:
    int ProcessAttribute(const char* element, const char* attribute, const char* value) override;
    int ProcessElement(const char* name, const char* value) override;

    enum class Element;

private:
    bool openOrClose(XMLElement& open, Element element, bool isEnd, const char* name, const char* value);
};

class ListUnMarshaller final : public XMLUnMarshaller {
public:
    xr_list* UnMarshall(const char* text) override;
    xr_list* UnMarshall(XMLFile* file) override;
    // The document that `text` holds up to its first NUL, if it holds one.
    xr_list* UnMarshall(std::string_view text);
};

class ListDataBinder final : public XMLObjectFactory {
public:
    xr_list* CreateRootElement() override;
};

class ListContext final : public XMLContext {
public:
    ListMarshaller* createMarshaller() override;
    ListUnMarshaller* createUnMarshaller() override;
    ListDataBinder* createBinderFactory() override;
};
