/*
 * Fills presence elements for willingness, session participation, registration, barring and
 * service descriptions. Their shared bases do most of the work: one keeps the attributes, one
 * reads a basic status and one reads a state. The service description adds three texts and logs
 * each old text when it is replaced or destroyed.
 */
#include "xml/inc/XMLOmaPres.h"

#include "imsframework/ImsLog.h"
#include "xml/src/ElementFields.h"

namespace {

constexpr const char* kStateTexts[] = {"active", "terminated"};

void logRelease(const xml::Text& text) {
    if (text != nullptr) {
        IMS_LOG(kDetail, "xr_ns_oma_pres_service_description: freeing %s", text.get());
    }
}

int takeLoggedText(xml::Text& field, const char* value, const XMLElement* child) {
    // The old text is logged while it still exists, before takeText is given the field. A child or
    // a NULL value brings no new text, so nothing is logged for it.
    if (child == nullptr && value != nullptr) {
        logRelease(field);
    }
    return xml::takeText(field, value, child);
}

}  // namespace

namespace xml {

// Keeps every attribute as a new pair, known to the builder or not. The object passed in is left
// unadopted, so TreeBuilder deletes its own pair afterwards.
int OmaElement::ProcessUnMarshallAttribute(const char* name, const char* value, XMLAttribute*) {
    mAttributes.append(std::make_unique<xr_AttributeValuePair>(name, value));
    return kAccepted;
}

// The status comes with the closing tag of the basic element, and any other tag goes to the
// extensions.
int OmaBasicElement::ProcessUnMarshall(const char* name, const char* value, XMLElement* child) {
    if (xml::isTag(name, xml::tag::kBasicEnd)) {
        return takeChoice(mBasic, kBasicStatusTexts, Match::kBeginning, value, child);
    }
    return takeExtension(mExtensions, name, value, child);
}

int OmaStateElement::ProcessUnMarshall(const char* name, const char* value, XMLElement* child) {
    const std::string_view tag = view(name);
    // Comparing with the element's own tag name lets one method serve both state types: the state
    // is the text of the element itself, not of a child. The slash is tested first because
    // substr(1) throws on an empty name.
    const bool isOwnEndTag = tag.starts_with('/') && tag.substr(1) == TagName();
    return isOwnEndTag ? takeChoice(mState, kStateTexts, Match::kBeginning, value, child) : kAccepted;
}

}  // namespace xml

xr_ns_oma_pres_service_description::xr_ns_oma_pres_service_description() : OmaElement(kTexts) {}

// Only logs. The texts are still valid here, as members are destroyed after the body of the
// destructor.
xr_ns_oma_pres_service_description::~xr_ns_oma_pres_service_description() {
    logRelease(mServiceId);
    logRelease(mVersion);
    logRelease(mDescription);
}

// All three texts come with closing tags. The matching opening tags are not picked out and go to
// the extensions hook like any other tag.
int xr_ns_oma_pres_service_description::ProcessUnMarshall(const char* name, const char* value, XMLElement* child) {
    if (xml::isTag(name, xml::tag::kServiceIdEnd)) {
        return takeLoggedText(mServiceId, value, child);
    }
    if (xml::isTag(name, xml::tag::kVersionEnd)) {
        return takeLoggedText(mVersion, value, child);
    }
    if (xml::isTag(name, xml::tag::kDescriptionEnd)) {
        return takeLoggedText(mDescription, value, child);
    }
    return xml::takeExtension(mExtensions, name, value, child);
}

xr_ns_oma_pres_willingness::xr_ns_oma_pres_willingness() : OmaBasicElement(kTexts) {}
xr_ns_oma_pres_session_participation::xr_ns_oma_pres_session_participation() : OmaBasicElement(kTexts) {}
xr_ns_oma_pres_overriding_willingness::xr_ns_oma_pres_overriding_willingness() : OmaBasicElement(kTexts) {}
xr_ns_oma_pres_registration_state::xr_ns_oma_pres_registration_state() : OmaStateElement(kTexts) {}
xr_ns_oma_pres_barring_state::xr_ns_oma_pres_barring_state() : OmaStateElement(kTexts) {}
