/*
 * Creates the parsing context for a schema id and offers the functions that delete contexts and
 * elements, so a caller gives back here what newInstance returned.
 */
#include "xml/inc/XMLContext.h"

#include "xml/inc/XMLPresence.h"
#include "xml/inc/XMLResourceList.h"
#include "xml/inc/XMLRlmi.h"

XMLContext::~XMLContext() = default;

int XMLContext::SetNamespaceBinder(XMLObject*) {
    return 0;
}

XMLContext* XMLFactory::newInstance(eXMLSchemaID id) {
    switch (id) {
        case eXMLSchemaID::kResourceLists:
            return new ResourceListsContext;
        case eXMLSchemaID::kPresence:
            return new PresenceContext;
        case eXMLSchemaID::kRlmi:
            return new ListContext;
    }
    // Reached when the id is none of the three cases.
    return nullptr;
}

void XMLFactory::deleteContext(XMLContext* context) {
    delete context;
}

void XMLFactory::DeleteElement(XMLElement* element) {
    delete element;
}
