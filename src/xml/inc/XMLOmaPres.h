// The OMA presence extension elements ("urn:oma:xml:prs:pidf:oma-pres"). The PIDF reader makes only the service
// description. XMLElement.h says who owns what.
#pragma once

#include <cstdint>

#include "xml/inc/Presence.h"
#include "xml/inc/XMLElement.h"
#include "xml/inc/XMLList.h"

namespace xml {

// Layers the OMA elements so that shared behaviour is written once. A common base collects
// attributes, and two bases under it add either a `basic` status or an active/terminated state.
// The final classes on those two bases supply only their texts and a constructor, so a change to a
// base's ProcessUnMarshall reaches each of them. The service description sits directly on the
// common base and takes in its own children.
enum class OmaState : uint32_t { kActive = 0, kTerminated = 1, kNotGiven = 2 };

// Keeps every attribute it is offered.
class OmaElement : public XMLElement {
public:
    int ProcessUnMarshallAttribute(const char* name, const char* value, XMLAttribute* attribute) override;

    // Owns its entries and deletes them with the element. The list is made on the first adopt, so
    // `get()` is NULL while there are no attributes.
    OwnedList<xr_AttributeValuePair> mAttributes;

protected:
    using XMLElement::XMLElement;
};

// Holds a `basic` child that says open or closed.
class OmaBasicElement : public OmaElement {
public:
    int ProcessUnMarshall(const char* name, const char* value, XMLElement* child) override;

    BasicStatus mBasic = BasicStatus::kNotGiven;
    // Iterates in the order of adoption, since the list appends at its tail.
    OwnedList<XMLElement> mExtensions;

protected:
    using OmaElement::OmaElement;
};

// Its own text says active or terminated.
class OmaStateElement : public OmaElement {
public:
    int ProcessUnMarshall(const char* name, const char* value, XMLElement* child) override;

    // The initializer matters: kNotGiven is 2, so a zeroed field would read as kActive.
    OmaState mState = OmaState::kNotGiven;

protected:
    using OmaElement::OmaElement;
};

}  // namespace xml

class xr_ns_oma_pres_service_description final : public xml::OmaElement {
public:
    static constexpr xml::ClassTexts kTexts{"xr_ns_oma_pres_service_description", "service-description"};
    xr_ns_oma_pres_service_description();
    ~xr_ns_oma_pres_service_description() override;
    int ProcessUnMarshall(const char* name, const char* value, XMLElement* child) override;

    xml::Text mServiceId;
    xml::Text mVersion;
    xml::Text mDescription;
    // Holds at most 65,535 entries; after that `adopt` returns false and leaves the element with
    // its caller.
    xml::OwnedList<XMLElement> mExtensions;
};

class xr_ns_oma_pres_willingness final : public xml::OmaBasicElement {
public:
    static constexpr xml::ClassTexts kTexts{"xr_ns_oma_pres_willingness", "willingness"};
    xr_ns_oma_pres_willingness();
};

class xr_ns_oma_pres_session_participation final : public xml::OmaBasicElement {
public:
    static constexpr xml::ClassTexts kTexts{"xr_ns_oma_pres_session_participation", "session-participation"};
    xr_ns_oma_pres_session_participation();
};

class xr_ns_oma_pres_overriding_willingness final : public xml::OmaBasicElement {
public:
    static constexpr xml::ClassTexts kTexts{"xr_ns_oma_pres_overriding_willingness", "overriding-willingness"};
    xr_ns_oma_pres_overriding_willingness();
};

class xr_ns_oma_pres_registration_state final : public xml::OmaStateElement {
public:
    static constexpr xml::ClassTexts kTexts{"xr_ns_oma_pres_registration_state", "registration-state"};
    xr_ns_oma_pres_registration_state();
};

// Has the same fields as the registration state; only the type and kTexts tell the two apart.
class xr_ns_oma_pres_barring_state final : public xml::OmaStateElement {
public:
    static constexpr xml::ClassTexts kTexts{"xr_ns_oma_pres_barring_state", "barring-state"};
    xr_ns_oma_pres_barring_state();
};
