/*
 * Sorts the parts of a presence document into the fields of the elements that own them. Each
 * element is offered a tag with a text or a child and picks the field by the tag: a child comes
 * under the plain tag, a text under the end tag with its slash. What status, tuple and presence do
 * not know goes to their extensions, while contact and note accept it and store nothing.
 */
#include "xml/inc/Presence.h"

#include "xml/src/ElementFields.h"

using PresenceNameSpace::xr_status;

xr_status::xr_status() : XMLElement(kTexts) {}

int xr_status::ProcessUnMarshall(const char* name, const char* value, XMLElement* child) {
    // Stricter than the other elements here: even a child for the extensions is refused when no
    // value comes with it.
    if (name == nullptr || value == nullptr) {
        return kRefused;
    }
    if (xml::isTag(name, xml::tag::kBasicEnd)) {
        // Only the beginning has to match, so characters after a known text do no harm.
        return xml::takeChoice(mBasic, xml::kBasicStatusTexts, xml::Match::kBeginning, value, child);
    }
    return xml::takeExtension(mExtensions, name, value, child);
}

xr_contact::xr_contact() : XMLElement(kTexts) {}

int xr_contact::ProcessUnMarshall(const char* name, const char* value, XMLElement* child) {
    return xml::isTag(name, xml::tag::kContactEnd) ? xml::takeText(mValue, value, child) : kAccepted;
}

int xr_contact::ProcessUnMarshallAttribute(const char* name, const char* value, XMLAttribute* attribute) {
    return xml::equals(name, "priority") ? xml::takeText(mPriority, value, attribute) : kAccepted;
}

xr_note::xr_note() : XMLElement(kTexts) {}

int xr_note::ProcessUnMarshall(const char* name, const char* value, XMLElement* child) {
    return xml::isTag(name, xml::tag::kNoteEnd) ? xml::takeText(mText, value, child) : kAccepted;
}

xr_tuple::xr_tuple() : XMLElement(kTexts) {}

int xr_tuple::ProcessUnMarshall(const char* name, const char* value, XMLElement* child) {
    if (xml::isTag(name, xml::tag::kStatus)) {
        // A second status or contact replaces the first and frees it, whereas notes collect in a
        // list.
        return xml::takeChild(mStatus, child);
    }
    if (xml::isTag(name, xml::tag::kContact)) {
        return xml::takeChild(mContact, child);
    }
    if (xml::isTag(name, xml::tag::kTimestamp)) {
        // A timestamp has no object of its own. Its start tag is accepted here so that
        // takeExtension does not log it as unknown; the text follows with the end tag.
        return child == nullptr ? kAccepted : kRefused;
    }
    if (xml::isTag(name, xml::tag::kTimestampEnd)) {
        return xml::takeText(mTimestamp, value, child);
    }
    if (xml::isTag(name, xml::tag::kNote)) {
        return xml::takeChild(mNotes, child);
    }
    return xml::takeExtension(mExtensions, name, value, child);
}

int xr_tuple::ProcessUnMarshallAttribute(const char* name, const char* value, XMLAttribute* attribute) {
    return xml::equals(name, "id") ? xml::takeText(mId, value, attribute) : kAccepted;
}

xr_presence::xr_presence() : XMLElement(kTexts) {}

int xr_presence::ProcessUnMarshall(const char* name, const char* value, XMLElement* child) {
    if (xml::isTag(name, xml::tag::kTuple)) {
        return xml::takeChild(mTuples, child);
    }
    if (xml::isTag(name, xml::tag::kNote)) {
        return xml::takeChild(mNotes, child);
    }
    return xml::takeExtension(mExtensions, name, value, child);
}

int xr_presence::ProcessUnMarshallAttribute(const char* name, const char* value, XMLAttribute* attribute) {
    return xml::equals(name, "entity") ? xml::takeText(mEntity, value, attribute) : kAccepted;
}

int xr_presence::IsRootElement() const {
    return 1;
}
