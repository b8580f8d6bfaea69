/*
 * Holds the XML names, values and namespace texts in one constant table, and manages a single
 * shared instance of the class that owns it. A text is found by its position alone, so the order
 * of the rows must match the values of e_XmlStrRef: a text inserted in the middle shifts every
 * later one. Repeated texts are therefore kept, as "allow" is in rows 48 and 62 and "simservs" in
 * rows 9 and 223. The instance lives behind an atomic pointer, which creation and release change
 * in one step each, without a lock.
 */
#include "xml/inc/XMLStrings.h"

#include <memory>

// Each line begins with the row number of its first text.
// clang-format off
const char xr_xml_common_array_definition::arrXmlStrRef[kRowCount][kRowSize] = {
    /*   0 */ "XR_NULL", "xmlns", "1.0", "UTF-8", "isComposing", "state", "lastactive", "contenttype", "refresh",
    /*   9 */ "simservs", "communication-waiting", "true", "false", "active", "originating-identity-presentation",
    /*  15 */ "originating-identity-presentation-restriction", "terminating-identity-presentation",
    /*  17 */ "terminating-identity-presentation-restriction", "default-behaviour", "communication-diversion",
    /*  20 */ "NoReplyTimer", "ruleset", "rule", "id", "conditions", "busy", "not-registered", "anonymous", "no-answer",
    /*  29 */ "rule-deactivated", "entry", "anc", "not-reachable", "media", "presence-status", "sphere", "value",
    /*  37 */ "validity", "from", "until", "identity", "one", "many", "domain", "except", "actions", "transformations",
    /*  47 */ "forward-to", "allow", "target", "notify-caller", "reveal-identity-to-caller",
    /*  52 */ "reveal-served-user-identity-to-caller", "notify-served-user", "notify-served-user-on-outbound-call",
    /*  55 */ "reveal-identity-to-target", "incoming-communication-barring", "outgoing-communication-barring",
    /*  58 */ "communication-diverted", "roaming", "international", "international-exHC", "allow", "xcap-error",
    /*  64 */ "extension", "schema-validation-error", "phrase", "not-xml-frag", "no-parent", "ancestor",
    /*  70 */ "cannot-insert", "not-xml-att-value", "uniqueness-failure", "exists", "alt-value", "field",
    /*  76 */ "not-well-formed", "constraint-failure", "cannot-delete", "not-utf-8", "resource-lists", "list",
    /*  82 */ "xcap-directory", "display-name", "external", "anchor", "entry-ref", "ref", "name", "uri",
    /*  90 */ "conference-info", "conference-description", "host-info", "conference-state", "version", "entity",
    /*  96 */ "display-text", "subject", "free-text", "keywords", " ", "conf-uris", "purpose", "modified", "when",
    /* 105 */ "reason", "by", "service-uris", "maximum-user-count", "available-media", "type", "label", "status",
    /* 113 */ "web-page", "uris", "user-count", "locked", "user", "users", "associated-aors", "roles", "languages",
    /* 122 */ "cascaded-focus", "endpoint", "referred", "joining-method", "joining-info", "disconnection-method",
    /* 128 */ "disconnection-info", "src-id", "call-info", "sip", "call-id", "from-tag", "to-tag", "sidebars-by-ref",
    /* 136 */ "sidebars-by-val", "imdn", "message-id", "datetime", "recipient-uri", "original-recipient-uri",
    /* 142 */ "delivery-notification", "display-notification", "proessing-notification", "delivered", "failed",
    /* 147 */ "displayed", "processed", "stored", "forbidden", "error", "presence", "tuple", "timestamp", "note",
    /* 156 */ "basic", "contact", "priority", "service-description", "service-id", "servcaps", "audio", "duplex",
    /* 164 */ "supported", "rls-services", "packages", "package", "service", "resource-list", "instance", "cid",
    /* 172 */ "resource", "fullState", "last-modified", "size", "etag", "folder", "auid", "error-code", "video",
    /* 181 */ "notsupported", "full", "half", "receive-only", "send-only", "media_control", "vc_primitive",
    /* 188 */ "to_encoder", "picture_fast_update", "description", "data", "url", "file-info", "file-size", "file",
    /* 196 */ "action", "alternative-service", "3gpp-ims", "call-waiting-indication", "rcs-terms-info", "termsVersion",
    /* 202 */ "term", "title", "pub-gruu", "temp-gruu", "first-cseq", "BootstrappingInfo", "btid", "lifetime",
    /* 210 */ "reginfo", "unknown-param", "event", "duration-registered", "expires", "retry-after", "q", "callid",
    /* 218 */ "cseq", "registration", "aor", "ims-3gpp", "service-info", "simservs", "xsi", "schemaLocation",
    /* 226 */ "urn:ietf:params:xml:ns:im-iscomposing", "urn:ietf:params:xml:ns:im-composing  iscomposing.xsd",
    /* 228 */ "http://www.w3.org/2001/XMLSchema-instance", "http://uri.etsi.org/ngn/params/xml/simservs/xcap",
    /* 230 */ "urn:ietf:params:xml:ns:common-policy", "cp", "ss", "op", "opd", "opd11", "pdm", "rpid", "gp", "caps",
    /* 240 */ "gml", "gs", "urn:oma:xml:xdm:common-policy", "ocp", "rl", "gr", "urn:ietf:params:xml:ns:resource-lists",
    /* 247 */ "urn:ietf:params:xml:ns:xcap-error", "urn:ietf:params:xml:ns:copycontrol",
    /* 249 */ "urn:ietf:params:xml:ns:conference-info", "urn:ietf:params:xml:ns:imdn", "urn:ietf:params:xml:ns:pidf",
    /* 252 */ "urn:oma:xml:prs:pidf:oma-pres", "urn:oma:xml:pde:pidf:ext", "urn:oma:xml:pde:pidf:ext:1.1",
    /* 255 */ "urn:ietf:params:xml:ns:pidf:data-model", "urn:ietf:params:xml:ns:pidf:rpid",
    /* 257 */ "urn:ietf:params:xml:ns:pidf:geopriv10", "urn:ietf:params:xml:ns:pidf:caps", "http://www.opengis.net/gml",
    /* 260 */ "http://www.opengis.net/pidflo/1.0", "urn:ietf:params:xml:ns:rls-services", "urn:ietf:params:xml:ns:rlmi",
    /* 263 */ "urn:oma:xml:xdm:xcap-directory", "uri:3gpp-gba", "urn:ietf:params:xml:ns:reginfo",
    /* 266 */ "urn:ietf:params:xml:ns:gruuinfo",
};
// clang-format on

std::atomic<xr_xml_common_array_definition*> xr_xml_common_array_definition::m_pXmlStrRef = nullptr;

// The enum value is the row number, so value 23 gives "id". It is used as an index without a check
// and must be below kRowCount. Row 0 is the text "XR_NULL", not a null pointer. The result points
// into the static table: it stays valid whether or not an instance exists, and must not be freed.
const char* xr_xml_common_array_definition::getStringName(e_XmlStrRef row) {
    return arrXmlStrRef[static_cast<size_t>(row)];
}

// Returns the shared instance, making it on first use. An object is allocated on each call, even
// when it turns out not to be needed.
xr_xml_common_array_definition* xr_xml_common_array_definition::CreateArrayInstance() {
    auto fresh = std::make_unique<xr_xml_common_array_definition>();
    xr_xml_common_array_definition* existing = nullptr;
    // The exchange succeeds only if the pointer is still null. If two threads both find it so, one
    // stores its object and releases it from the unique_ptr, which would otherwise delete it on
    // return. For the other, the failed exchange writes the stored pointer into `existing`, which
    // is returned, and its own object is deleted.
    return m_pXmlStrRef.compare_exchange_strong(existing, fresh.get()) ? fresh.release() : existing;
}

// There is no count of users: one call ends the instance for everyone, and pointers from
// CreateArrayInstance must not be used afterwards. The exchange takes the pointer and leaves null
// in one step, so a second call deletes null, which does nothing. A later CreateArrayInstance
// starts anew.
void xr_xml_common_array_definition::ReleaseArrayInstance() {
    delete m_pXmlStrRef.exchange(nullptr);
}
