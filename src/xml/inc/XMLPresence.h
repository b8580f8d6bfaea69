// Reading PIDF presence documents, and the context of that schema. Namespaces are ignored: an element is known by its
// local name. XMLContext.h says who owns what and which threads may call.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "xml/inc/Presence.h"
#include "xml/inc/PresenceMarshaller.h"
#include "xml/inc/TreeBuilder.h"
#include "xml/inc/XMLCaps.h"
#include "xml/inc/XMLContext.h"
#include "xml/inc/XMLOmaPres.h"

class XMLPresenceDecoder final : public xml::TreeBuilder {
public:
    // Attributes go to the element they were written on if it is kept, and are dropped otherwise.
    int ProcessAttribute(const char* element, const char* attribute, const char* value) override;
    int ProcessElement(const char* name, const char* value) override;

    // Sets m_PassName to `name` without its prefix; a leading '/' stays. Returns 1, or 0 for NULL.
    int XMLRemoveNameSpaceTag(const char* name);
    // Opens, fills and closes the extension elements. Returns the element it opened, if any, which the caller must
    // offer to a parent or keep alive until it is closed.
    XMLElement* ProcessAnyElement(const char* name, const char* value);

    std::string m_PassName;

private:
    struct Tag;

    std::string_view withoutPrefix(const char* name);
    Tag classify(const char* name);
    // The reading of a tag's name that `classify` spares the end tag of an element whose start tag it read.
    Tag readTag(const char* name);
    bool processPidfElement(const Tag& tag, XMLElement& open, const char* value);
    // For a tag that is not PIDF's own, or that `open` refused.
    void processOther(const Tag& tag, XMLElement& open, const char* value);
    bool isRefusing(const XMLElement& open, const Tag& tag) const;
    XMLElement* processExtension(const Tag& tag, const char* value);
    bool readsAsNestedPresence(Tag& tag);
    template <typename T>
    XMLElement* openOrCloseExtension(const Tag& tag);

    // How the start tags of the open elements were read, so that their end tags, which the decoder has matched with
    // them, cost no second reading. Of deeper elements, which no usual document has, the end tags are read again.
    struct OpenedTag {
        const char* endTag;  // for an element that the reader knows; NULL for the name as it was written
        bool readAgain;      // a prefixed element that the reader does not know
        uint8_t kind;
    };
    static constexpr size_t kRememberedDepth = 16;
    std::array<OpenedTag, kRememberedDepth> mOpened{};
    size_t mOpenDepth = 0;
    // The parents that refused a start tag, with its kind.
    std::set<std::pair<const XMLElement*, unsigned>> mRefusing;
    bool m_HasRoot = false;
    int m_NestedPresences = 0;
};

class PresenceUnMarshaller final : public XMLUnMarshaller {
public:
    xr_presence* UnMarshall(const char* text) override;
    xr_presence* UnMarshall(XMLFile* file) override;
    // The document that `text` holds up to its first NUL, if it holds one.
    xr_presence* UnMarshall(std::string_view text);
};

class PresenceDataBinder final : public XMLObjectFactory {
public:
    xr_presence* CreateRootElement() override;
};

class PresenceContext final : public XMLContext {
public:
    PresenceMarshaller* createMarshaller() override;
    PresenceUnMarshaller* createUnMarshaller() override;
    PresenceDataBinder* createBinderFactory() override;
};
