#pragma once

#include <string>

#include "xml/inc/DocumentWriter.h"
#include "xml/inc/Rlmi.h"

// Writes an RLMI document. The URIs of the list and its resources and every instance's id and state are mandatory.
// XMLContext.h says who owns what and which threads may call.
class ListMarshaller final : public xml::DocumentWriter {
public:
    using DocumentWriter::Marshall;
    char* Marshall(XMLElement* root) override;

    // The steps of Marshall. Each returns 1, or 0 when a mandatory value is missing.
    int AddListElementToXml(const xr_list& list);
    int AddNameElementToXml(const xr_name& name);
    int AddResourceElementToXml(const xr_resource& resource);
    int AddInstanceElementToXml(const xr_instance& instance);

private:
    void startWithPairs(e_XmlStrRef element, const xml::OwnedList<xr_AttributeValuePair>& pairs);
    void attributeIfSet(e_XmlStrRef name, const char* value);

    std::string mListXml;
};
