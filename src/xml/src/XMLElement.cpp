#include "xml/inc/XMLElement.h"

#include "imsframework/ImsLog.h"

Malloced<char> xml::copyText(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    Malloced<char> copy(strdup(text));
    if (copy == nullptr) {
        IMS_LOG(kError, "<XML Module>: StrDup failed");
    }
    return copy;
}

const char* XMLObject::ClassName() const {
    return mTexts.className;
}

const char* XMLObject::ClassType() const {
    return mTexts.classType;
}

const char* XMLObject::TagName() const {
    return mTexts.tagName;
}

int XMLObject::Valiadate() {
    return 0;
}

int XMLElement::ProcessUnMarshall(const char*, const char*, XMLElement*) {
    return kAccepted;
}

int XMLElement::ProcessUnMarshallAttribute(const char*, const char*, XMLAttribute*) {
    return kAccepted;
}

xr_AttributeValuePair::xr_AttributeValuePair(const char* name, const char* value)
    : XMLAttribute(kTexts), mName(xml::copyText(name)), mValue(xml::copyText(value)) {}

xr_string::xr_string(const char* value) : XMLElement(kTexts), mValue(xml::copyText(value)) {}
