/*
 * Fills lists, resources, instances and names from the tags and attributes of a parsed document. A
 * list holds names and resources, a resource holds names and instances, and a name keeps the text
 * that comes with its closing tag. Attributes that a type does not know are kept beside its own
 * fields. Unknown tags are accepted but not stored by lists and resources, whereas an instance
 * offers any child to its extensions.
 */
#include "xml/inc/Rlmi.h"

#include <cstdlib>
#include <utility>

#include "imsframework/ImsLog.h"
#include "xml/src/ElementFields.h"

namespace {

// Reads the leading digits. 0, like a text without digits, leaves the field as it is.
int takeVersion(uint32_t& field, const char* value, const XMLAttribute* attribute) {
    // TreeBuilder sends an attribute object only for a name it does not know, and a plain value
    // otherwise. Refusing the object leaves it unadopted, so TreeBuilder deletes it.
    if (attribute != nullptr) {
        return XMLElement::kRefused;
    }
    constexpr int kDecimal = 10;
    // "12abc" gives 12. "-1" and "4294967296" do not fit 32 unsigned bits, so they are logged and
    // the field keeps its value. A number too long even for `long long` is clamped by strtoll to
    // its limit and fails the same test. None of these makes the attribute refused.
    const long long version = value != nullptr ? std::strtoll(value, nullptr, kDecimal) : 0;
    if (!std::in_range<uint32_t>(version)) {
        IMS_LOG(kError, "<XML Module>: xr_list version is out of range");
    } else if (version != 0) {
        field = static_cast<uint32_t>(version);
    }
    return XMLElement::kAccepted;
}

}  // namespace

xr_name::xr_name() : XMLElement(kTexts) {}

// The opening "name" brings no text yet, so it is accepted without effect.
int xr_name::ProcessUnMarshall(const char* name, const char* value, XMLElement* child) {
    return xml::equals(name, "/name") ? xml::takeText(mValue, value, child) : kAccepted;
}

xr_instance::xr_instance() : XMLElement(kTexts) {}

// The name plays no part here: the data of an instance is in its attributes, so a child of any
// name is an extension.
int xr_instance::ProcessUnMarshall(const char*, const char*, XMLElement* child) {
    return xml::takeAnyChild(mExtensions, child);
}

int xr_instance::ProcessUnMarshallAttribute(const char* name, const char* value, XMLAttribute* attribute) {
    if (xml::equals(name, "id")) {
        return xml::takeText(mId, value, attribute);
    }
    if (xml::equals(name, "state")) {
        return xml::takeChoice(mState, xml::kInstanceStateTexts, xml::Match::kBeginning, value, attribute);
    }
    if (xml::equals(name, "reason")) {
        return xml::takeText(mReason, value, attribute);
    }
    if (xml::equals(name, "cid")) {
        return xml::takeText(mCid, value, attribute);
    }
    return xml::takeUnknownAttribute(mAttributes, attribute);
}

xr_resource::xr_resource() : XMLElement(kTexts) {}

int xr_resource::ProcessUnMarshall(const char* name, const char*, XMLElement* child) {
    if (xml::equals(name, "name")) {
        return xml::takeChild(mNames, child);
    }
    return xml::equals(name, "instance") ? xml::takeChild(mInstances, child) : kAccepted;
}

int xr_resource::ProcessUnMarshallAttribute(const char* name, const char* value, XMLAttribute* attribute) {
    if (xml::equals(name, "uri")) {
        return xml::takeText(mUri, value, attribute);
    }
    return xml::takeUnknownAttribute(mAttributes, attribute);
}

xr_list::xr_list() : XMLElement(kTexts) {}

int xr_list::ProcessUnMarshall(const char* name, const char*, XMLElement* child) {
    if (xml::equals(name, "name")) {
        return xml::takeChild(mNames, child);
    }
    return xml::equals(name, "resource") ? xml::takeChild(mResources, child) : kAccepted;
}

int xr_list::ProcessUnMarshallAttribute(const char* name, const char* value, XMLAttribute* attribute) {
    if (xml::equals(name, "uri")) {
        return xml::takeText(mUri, value, attribute);
    }
    if (xml::equals(name, "version")) {
        return takeVersion(mVersion, value, attribute);
    }
    if (xml::equals(name, "fullState")) {
        if (attribute != nullptr) {
            return kRefused;
        }
        // Only the exact text "true" gives 1. Any other text, and NULL, gives 0, so the attribute
        // can also clear a flag set before.
        mFullState = xml::equals(value, "true") ? 1 : 0;
        return kAccepted;
    }
    if (xml::equals(name, "cid")) {
        return xml::takeText(mCid, value, attribute);
    }
    return xml::takeUnknownAttribute(mAttributes, attribute);
}

int xr_list::IsRootElement() const {
    return 1;
}
