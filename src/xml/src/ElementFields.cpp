/*
 * Moves what an element is offered into its fields and accepts nearly everything: the one refusal
 * here is a text that comes with an object.
 */
#include "xml/src/ElementFields.h"

#include "imsframework/ImsLog.h"

namespace xml {

int takeText(Text& field, const char* value, const XMLObject* object) {
    if (object != nullptr) {
        return XMLElement::kRefused;
    }
    // The PIDF reader offers the text of an extension twice, the same text in a document read in place.
    if (value != nullptr && field.get() != value && (!field || std::strcmp(field.get(), value) != 0)) {
        // Reached only for a new text; one with the same address or equal characters keeps the
        // present copy.
        field = copyText(value);
    }
    return XMLElement::kAccepted;
}

int takeAnyChild(OwnedList<XMLElement>& list, XMLElement* child) {
    if (child != nullptr) {
        list.adopt(child);
    }
    return XMLElement::kAccepted;
}

int takeExtension(OwnedList<XMLElement>& list, const char* name, const char* value, XMLElement* child) {
    if (child == nullptr) {
        IMS_LOG(kDetail, "Cannot accommodate the element %s with value %s", printable(name), printable(value));
    }
    return takeAnyChild(list, child);
}

// An attribute of another class is accepted too but not adopted, so the list does not own it.
int takeUnknownAttribute(OwnedList<xr_AttributeValuePair>& list, XMLAttribute* attribute) {
    if (isA<xr_AttributeValuePair>(attribute)) {
        list.adopt(static_cast<xr_AttributeValuePair*>(attribute));
    }
    return XMLElement::kAccepted;
}

}  // namespace xml
