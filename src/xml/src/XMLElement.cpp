/*
 * Routes the memory of XML objects and their texts through DocumentArena and supplies the default
 * hooks of elements, which accept everything and store nothing.
 */
#include "xml/inc/XMLElement.h"

#include <cstdlib>

#include "imsframework/ImsLog.h"
#include "xml/inc/DocumentArena.h"

void xml::TextDeleter::operator()(char* text) const {
    DocumentArena::release(text);
}

xml::Text xml::copyText(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    // A text that already lies in the arena is shared, not copied: the result points at the same
    // bytes, so a change through one pointer shows through the other.
    if (DocumentArena::holds(text)) {
        return Text(const_cast<char*>(text));
    }
    // One more byte for the NUL: "abc" takes four.
    const size_t size = std::strlen(text) + 1;
    Text copy(DocumentArena::allocateText(size));
    if (copy == nullptr) {
        IMS_LOG(kError, "<XML Module>: StrDup failed");
        return nullptr;
    }
    std::memcpy(copy.get(), text, size);
    return copy;
}

void xml::TreeDisposal::operator()(XMLObject* root) const {
    // A tree in the arena needs no destructors to give back its memory, so the walk through it is
    // skipped. With logging on it is deleted all the same, because some destructors write
    // messages.
    if (ImsLog::isEnabled() || !DocumentArena::holds(root)) {
        delete root;
    }
}

void* XMLObject::operator new(size_t size) {
    return xml::DocumentArena::allocateObject(size);
}

void XMLObject::operator delete(void* object, size_t size) {
    xml::DocumentArena::release(object, size);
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
