#pragma once

#include <string>

#include "xml/inc/DocumentWriter.h"
#include "xml/inc/Presence.h"
#include "xml/inc/XMLCaps.h"
#include "xml/inc/XMLOmaPres.h"

// Writes a PIDF document, its elements in a fixed order. The entity and every tuple's id are mandatory. XMLContext.h
// says who owns what and which threads may call.
class PresenceMarshaller final : public xml::DocumentWriter {
public:
    using DocumentWriter::Marshall;
    char* Marshall(XMLElement* root) override;

    // The steps of Marshall. Each returns 1, or 0 when a mandatory value is missing.
    int AddPresenceElementToXml(const xr_presence& presence);
    int AddTupleElementToXml(const xr_tuple& tuple);
    int AddStatusElementToXml(const PresenceNameSpace::xr_status& status);
    int AddServiceDescriptionElementToXml(const xr_ns_oma_pres_service_description& service);
    int AddServcapsElementToXml(const xr_ns_caps_servcaps& caps);
    int AddDuplexElementToXml(const xr_ns_caps_duplextype& duplex);
    int AddDuplexTypesElementToXml(const xr_ns_caps_duplextypes& modes);
    int AddContactElementToXml(const xr_contact& contact);
    int AddNoteElementToXml(const xr_note& note);

private:
    void leafIfSet(e_XmlStrRef element, const char* content);

    std::string mPresenceXml;
};
