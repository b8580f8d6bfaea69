#include "xml/inc/XMLPresence.h"

#include <string_view>

#include "imsframework/ImsLog.h"
#include "xml/inc/XMLFile.h"

namespace {

enum class Kind {
    kPresence,
    kTuple,
    kStatus,
    kBasic,
    kContact,
    kNote,
    kTimestamp,
    kServiceDescription,
    kServcaps,
    kDuplex,
    kSupported,
    kLeaf,
    kLeafKnownByEndTag,
    kUnknown,
};

constexpr struct {
    std::string_view name;
    Kind kind;
} kKinds[] = {
    {"tuple", Kind::kTuple},
    {"status", Kind::kStatus},
    {"basic", Kind::kBasic},
    {"service-description", Kind::kServiceDescription},
    {"service-id", Kind::kLeaf},
    {"version", Kind::kLeaf},
    {"description", Kind::kLeaf},
    {"contact", Kind::kContact},
    {"timestamp", Kind::kTimestamp},
    {"servcaps", Kind::kServcaps},
    {"audio", Kind::kLeaf},
    {"video", Kind::kLeafKnownByEndTag},
    {"duplex", Kind::kDuplex},
    {"supported", Kind::kSupported},
    {"full", Kind::kLeafKnownByEndTag},
    {"note", Kind::kNote},
    {"presence", Kind::kPresence},
};

Kind kindOf(std::string_view localName) {
    for (const auto& [name, kind] : kKinds) {
        if (name == localName) {
            return kind;
        }
    }
    return Kind::kUnknown;
}

// The tags that PIDF's own elements take, which a parent may refuse.
bool isPidfKind(Kind kind) {
    switch (kind) {
        case Kind::kTuple:
        case Kind::kStatus:
        case Kind::kContact:
        case Kind::kNote:
        case Kind::kTimestamp:
        case Kind::kBasic:
            return true;
        default:
            return false;
    }
}

}  // namespace

// A tag without its prefix, looked up once.
struct XMLPresenceDecoder::Tag {
    // A NUL must follow `text`.
    explicit Tag(std::string_view text)
        : name(text.data()), isEnd(text.starts_with('/')), kind(kindOf(text.substr(isEnd ? 1 : 0))) {}

    const char* name;
    bool isEnd;
    Kind kind;
};

// Only the end tag of a prefixed element needs a copy, for its '/'. A NUL follows the result.
std::string_view XMLPresenceDecoder::withoutPrefix(const char* name) {
    const char* colon = std::strchr(name, ':');
    if (colon == nullptr) {
        return name;
    }
    if (*name != '/') {
        return colon + 1;
    }
    m_PassName = colon;
    m_PassName.front() = '/';
    return m_PassName;
}

int XMLPresenceDecoder::XMLRemoveNameSpaceTag(const char* name) {
    if (name == nullptr) {
        return 0;
    }
    m_PassName = withoutPrefix(name);
    return 1;
}

int XMLPresenceDecoder::ProcessElement(const char* name, const char* value) {
    if (name == nullptr) {
        IMS_LOG(kDetail, "<XML Module>XMLPresenceDecoder :: ProcessElement: n_strElement is NULL");
        return kBadArgument;
    }
    Tag tag(withoutPrefix(name));
    // A presence element inside the root is one that the reader does not know.
    const bool known = tag.kind != Kind::kUnknown && (tag.kind != Kind::kPresence || !m_HasRoot);
    if (passesOver(name, known)) {
        return kHandled;
    }
    if (tag.kind == Kind::kPresence && !readsAsNestedPresence(tag)) {
        tag.isEnd ? pop() : openRoot(std::make_unique<xr_presence>());
        m_HasRoot = true;
        return kHandled;
    }
    XMLElement* open = top();
    const bool wasInsideRefused = insideRefused();
    const bool refusedBefore = open != nullptr && isRefusing(*open, tag);
    passOver(tag.kind == Kind::kUnknown || refusedBefore || wasInsideRefused);
    // A parent that refuses a kind of child, or has no more room for it, does so every time.
    const auto remember = [&] {
        if (!refusedBefore && !wasInsideRefused && !tag.isEnd && isPidfKind(tag.kind)) {
            mRefusing.emplace(open, static_cast<unsigned>(tag.kind));
        }
    };
    if (open != nullptr && !processPidfElement(tag, *open, value)) {
        remember();
        passOver(tag.kind == Kind::kUnknown || isPidfKind(tag.kind) || wasInsideRefused);
        processOther(tag, *open, value);
    } else if (open != nullptr && insideRefused()) {
        remember();
    }
    if (tag.isEnd) {
        passOver(false);
        releaseClosedRefused();
    } else if (insideRefused()) {
        passOver(true);
    }
    return kHandled;
}

bool XMLPresenceDecoder::isRefusing(const XMLElement& open, const Tag& tag) const {
    return !tag.isEnd && mRefusing.contains({&open, static_cast<unsigned>(tag.kind)});
}

void XMLPresenceDecoder::processOther(const Tag& tag, XMLElement& open, const char* value) {
    XMLElement* extension = processExtension(tag, value);
    if (extension == nullptr) {
        IMS_LOG(kDetail, "<XML Module>XMLPresenceDecoder :: m_any is NULL when %s", tag.name);
    }
    open.ProcessUnMarshall(tag.name, value, extension);
    if (extension != nullptr) {
        keepUnlessAdopted(extension);
    }
}

// Only the first presence element is the root; one inside it is read as an unknown element.
bool XMLPresenceDecoder::readsAsNestedPresence(Tag& tag) {
    if (tag.isEnd ? m_NestedPresences == 0 : !m_HasRoot) {
        return false;
    }
    tag.isEnd ? --m_NestedPresences : ++m_NestedPresences;
    tag.kind = Kind::kUnknown;
    return true;
}

// False for a tag that is not PIDF's own, or has no place in `open`.
bool XMLPresenceDecoder::processPidfElement(const Tag& tag, XMLElement& open, const char* value) {
    using PresenceNameSpace::xr_status;
    switch (tag.kind) {
        case Kind::kTuple:
            return tag.isEnd ? close<xr_tuple>(open) : openChild<xr_tuple>(open, tag.name, value);
        case Kind::kStatus:
            return tag.isEnd ? close<xr_status>(open) : openChild<xr_status>(open, tag.name, value);
        case Kind::kContact:
            return tag.isEnd ? closeWithText<xr_contact>(open, tag.name, value)
                             : openChild<xr_contact>(open, tag.name, value);
        case Kind::kNote:
            return tag.isEnd ? closeWithText<xr_note>(open, tag.name, value)
                             : openChild<xr_note>(open, tag.name, value);
        case Kind::kTimestamp:
            if (tag.isEnd && value == nullptr) {
                return true;
            }
            [[fallthrough]];
        case Kind::kBasic:
            return open.ProcessUnMarshall(tag.name, value, nullptr) == XMLElement::kAccepted;
        default:
            return false;
    }
}

XMLElement* XMLPresenceDecoder::ProcessAnyElement(const char* name, const char* value) {
    if (name == nullptr) {
        IMS_LOG(kDetail, "XMLPresenceDecoder :: ProcessAnyElement: n_strElement is NULL");
        return nullptr;
    }
    return processExtension(Tag(name), value);
}

template <typename T>
XMLElement* XMLPresenceDecoder::openOrCloseExtension(const Tag& tag) {
    if (tag.isEnd) {
        pop();
        return nullptr;
    }
    XMLElement* element = new T;
    push(element);
    return element;
}

XMLElement* XMLPresenceDecoder::processExtension(const Tag& tag, const char* value) {
    switch (tag.kind) {
        case Kind::kServiceDescription:
            return openOrCloseExtension<xr_ns_oma_pres_service_description>(tag);
        case Kind::kServcaps:
            return openOrCloseExtension<xr_ns_caps_servcaps>(tag);
        case Kind::kDuplex:
            return openOrCloseExtension<xr_ns_caps_duplextype>(tag);
        case Kind::kSupported:
            return openOrCloseExtension<xr_ns_caps_duplextypes>(tag);
        default:
            break;
    }
    const bool isLeaf = tag.kind == Kind::kLeaf || (tag.kind == Kind::kLeafKnownByEndTag && tag.isEnd);
    if (!isLeaf) {
        IMS_LOG(kDetail, "<XML Module>XMLPresenceDecoder :: ProcessAnyElement is not supported when %s", tag.name);
    } else if (XMLElement* open = tag.isEnd ? top() : nullptr) {
        open->ProcessUnMarshall(tag.name, value, nullptr);
    }
    return nullptr;
}

int XMLPresenceDecoder::ProcessAttribute(const char* element, const char* attribute, const char* value) {
    static constexpr KnownAttribute kKnown[] = {{"presence", "entity"}, {"tuple", "id"}, {"contact", "priority"}};
    if (element == nullptr || attribute == nullptr) {
        IMS_LOG(kDetail, "<XML Module>XMLPresenceDecoder :: ProcessAttribute: n_strElement is NULL");
        return kBadArgument;
    }
    XMLElement* open = attributeOwner();
    if (open == nullptr) {
        return kHandled;
    }
    // Only here does the element's name matter; copying it for every attribute would take quadratic time.
    if (value == nullptr) {
        XMLRemoveNameSpaceTag(element);
        if (isKnown(kKnown, m_PassName.c_str(), attribute)) {
            return kHandled;
        }
    }
    open->ProcessUnMarshallAttribute(attribute, value, nullptr);
    return kHandled;
}

xr_presence* PresenceUnMarshaller::UnMarshall(const char* text) {
    return static_cast<xr_presence*>(XMLPresenceDecoder().read(text));
}

xr_presence* PresenceUnMarshaller::UnMarshall(XMLFile* file) {
    return file != nullptr ? UnMarshall(file->Read()) : nullptr;
}

xr_presence* PresenceDataBinder::CreateRootElement() {
    return new xr_presence;
}

PresenceMarshaller* PresenceContext::createMarshaller() {
    return renew<PresenceMarshaller>(mMarshaller);
}

PresenceUnMarshaller* PresenceContext::createUnMarshaller() {
    return renew<PresenceUnMarshaller>(mUnMarshaller);
}

PresenceDataBinder* PresenceContext::createBinderFactory() {
    return renew<PresenceDataBinder>(mBinderFactory);
}
