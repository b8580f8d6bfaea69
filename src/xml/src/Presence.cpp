#include "xml/inc/Presence.h"

#include "xml/src/ElementFields.h"

using PresenceNameSpace::xr_status;

xr_status::xr_status() : XMLElement(kTexts) {}

int xr_status::ProcessUnMarshall(const char* name, const char* value, XMLElement* child) {
    if (name == nullptr || value == nullptr) {
        return kRefused;
    }
    if (xml::view(name) == "/basic") {
        return xml::takeChoice(mBasic, xml::kBasicStatusTexts, xml::Match::kBeginning, value, child);
    }
    return xml::takeExtension(mExtensions, name, value, child);
}

xr_contact::xr_contact() : XMLElement(kTexts) {}

int xr_contact::ProcessUnMarshall(const char* name, const char* value, XMLElement* child) {
    return xml::view(name) == "/contact" ? xml::takeText(mValue, value, child) : kAccepted;
}

int xr_contact::ProcessUnMarshallAttribute(const char* name, const char* value, XMLAttribute* attribute) {
    return xml::view(name) == "priority" ? xml::takeText(mPriority, value, attribute) : kAccepted;
}

xr_note::xr_note() : XMLElement(kTexts) {}

int xr_note::ProcessUnMarshall(const char* name, const char* value, XMLElement* child) {
    return xml::view(name) == "/note" ? xml::takeText(mText, value, child) : kAccepted;
}

xr_tuple::xr_tuple() : XMLElement(kTexts) {}

int xr_tuple::ProcessUnMarshall(const char* name, const char* value, XMLElement* child) {
    const std::string_view tag = xml::view(name);
    if (tag == "status") {
        return xml::takeChild(mStatus, child);
    }
    if (tag == "contact") {
        return xml::takeChild(mContact, child);
    }
    if (tag == "timestamp") {
        return child == nullptr ? kAccepted : kRefused;
    }
    if (tag == "/timestamp") {
        return xml::takeText(mTimestamp, value, child);
    }
    if (tag == "note") {
        return xml::takeChild(mNotes, child);
    }
    return xml::takeExtension(mExtensions, name, value, child);
}

int xr_tuple::ProcessUnMarshallAttribute(const char* name, const char* value, XMLAttribute* attribute) {
    return xml::view(name) == "id" ? xml::takeText(mId, value, attribute) : kAccepted;
}

xr_presence::xr_presence() : XMLElement(kTexts) {}

int xr_presence::ProcessUnMarshall(const char* name, const char* value, XMLElement* child) {
    const std::string_view tag = xml::view(name);
    if (tag == "tuple") {
        return xml::takeChild(mTuples, child);
    }
    if (tag == "note") {
        return xml::takeChild(mNotes, child);
    }
    return xml::takeExtension(mExtensions, name, value, child);
}

int xr_presence::ProcessUnMarshallAttribute(const char* name, const char* value, XMLAttribute* attribute) {
    return xml::view(name) == "entity" ? xml::takeText(mEntity, value, attribute) : kAccepted;
}

int xr_presence::IsRootElement() const {
    return 1;
}
