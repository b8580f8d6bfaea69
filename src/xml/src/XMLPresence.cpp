#include "xml/inc/XMLPresence.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "imsframework/ImsLog.h"
#include "xml/inc/Inlining.h"
#include "xml/inc/XMLFile.h"
#include "xml/src/PidfTags.h"
#include "xml/src/Text.h"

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

struct KnownTag {
    std::string_view name;  // followed by a NUL
    const char* endTag;     // "/" and the name: the end tag's name once a prefix is dropped
    Kind kind;
};

constexpr KnownTag kKnownTags[] = {
    {xml::tag::kTuple, "/tuple", Kind::kTuple},
    {xml::tag::kStatus, "/status", Kind::kStatus},
    {"basic", xml::tag::kBasicEnd, Kind::kBasic},
    {"service-description", "/service-description", Kind::kServiceDescription},
    {"service-id", xml::tag::kServiceIdEnd, Kind::kLeaf},
    {"version", xml::tag::kVersionEnd, Kind::kLeaf},
    {"description", xml::tag::kDescriptionEnd, Kind::kLeaf},
    {xml::tag::kContact, xml::tag::kContactEnd, Kind::kContact},
    {xml::tag::kTimestamp, xml::tag::kTimestampEnd, Kind::kTimestamp},
    {"servcaps", "/servcaps", Kind::kServcaps},
    {"audio", xml::tag::kAudioEnd, Kind::kLeaf},
    {"video", xml::tag::kVideoEnd, Kind::kLeafKnownByEndTag},
    {xml::tag::kDuplex, "/duplex", Kind::kDuplex},
    {xml::tag::kSupported, "/supported", Kind::kSupported},
    {"full", xml::tag::kFullEnd, Kind::kLeafKnownByEndTag},
    {xml::tag::kNote, xml::tag::kNoteEnd, Kind::kNote},
    {"presence", "/presence", Kind::kPresence},
};

// The known names by their length. A name is at most this long, and at most this many share a length.
constexpr size_t kLongestName = 19;
constexpr size_t kMostOfOneLength = 4;
constexpr auto kByLength = [] {
    std::array<std::array<const KnownTag*, kMostOfOneLength>, kLongestName + 1> byLength{};
    for (const KnownTag& known : kKnownTags) {
        auto& sameLength = byLength.at(known.name.size());
        *std::find(sameLength.begin(), sameLength.end(), nullptr) = &known;
    }
    return byLength;
}();

// Names of one length differ in their first letter, so that a name is compared with one known name at most.
consteval bool firstLettersDiffer() {
    for (const auto& sameLength : kByLength) {
        for (const KnownTag* a : sameLength) {
            for (const KnownTag* b : sameLength) {
                if (a != nullptr && b != nullptr && a != b && a->name.front() == b->name.front()) {
                    return false;
                }
            }
        }
    }
    return true;
}
static_assert(firstLettersDiffer());

// NULL for a name that the reader does not know.
XML_INLINE_ALWAYS const KnownTag* knownTag(std::string_view localName) {
    if (localName.empty() || localName.size() > kLongestName) {
        return nullptr;
    }
    for (const KnownTag* known : kByLength[localName.size()]) {
        if (known == nullptr) {
            break;
        }
        if (known->name.front() == localName.front()) {
            return xml::sameBytes(known->name.data(), localName.data(), localName.size()) ? known : nullptr;
        }
    }
    return nullptr;
}

Kind kindOf(const KnownTag* known) {
    return known != nullptr ? known->kind : Kind::kUnknown;
}

// The elements that are only a text, which the element around them takes.
bool isLeafKind(Kind kind) {
    return kind == Kind::kLeaf || kind == Kind::kLeafKnownByEndTag;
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

// The elements of the extensions that the reader opens.
bool isExtensionKind(Kind kind) {
    return kind == Kind::kServiceDescription || kind == Kind::kServcaps || kind == Kind::kDuplex ||
           kind == Kind::kSupported;
}

}  // namespace

// A tag as the reader sees it: its name without the prefix, and its kind.
struct XMLPresenceDecoder::Tag {
    const char* name;  // NUL-terminated; an end tag keeps its '/'
    bool isEnd;
    Kind kind;

    // A start tag that changes nothing in any element that can be open: it brings no element, and no text yet.
    bool startsNothing() const { return !isEnd && (isLeafKind(kind) || kind == Kind::kBasic); }

    // For a name without a prefix.
    static Tag ofLocalName(const char* name) {
        const bool isEnd = *name == '/';
        return {name, isEnd, kindOf(knownTag(name + (isEnd ? 1 : 0)))};
    }
};

// Only the end tag of a prefixed element that the reader does not know needs a copy, for its '/'.
XMLPresenceDecoder::Tag XMLPresenceDecoder::classify(const char* name) {
    // In a document that the builder reads itself, an end tag is read as its start tag was.
    if (*name == '/' && readsOwnDocument() && mOpenDepth != 0) {
        --mOpenDepth;
        if (mOpenDepth < kRememberedDepth && !mOpened[mOpenDepth].readAgain) {
            const OpenedTag& opened = mOpened[mOpenDepth];
            return {opened.endTag != nullptr ? opened.endTag : name, true, static_cast<Kind>(opened.kind)};
        }
    }
    return readTag(name);
}

XMLPresenceDecoder::Tag XMLPresenceDecoder::readTag(const char* name) {
    const bool isEnd = *name == '/';
    const char* const afterSlash = isEnd ? name + 1 : name;
    // One search finds the prefix's colon or, for a name without one, the name's end.
    const char* const colonOrEnd = strchrnul(afterSlash, ':');
    const char* const colon = *colonOrEnd == ':' ? colonOrEnd : nullptr;
    const char* const local = colon != nullptr ? colon + 1 : afterSlash;
    const KnownTag* known =
        knownTag(colon != nullptr ? std::string_view(local) : std::string_view(local, colonOrEnd - local));
    if (!isEnd) {
        if (readsOwnDocument()) {
            if (mOpenDepth < kRememberedDepth) {
                mOpened[mOpenDepth] = {known != nullptr ? known->endTag : nullptr, colon != nullptr && known == nullptr,
                                       static_cast<uint8_t>(kindOf(known))};
            }
            ++mOpenDepth;
        }
        return {known != nullptr ? known->name.data() : local, false, kindOf(known)};
    }
    if (known != nullptr) {
        return {known->endTag, true, known->kind};
    }
    if (colon == nullptr) {
        return {name, true, Kind::kUnknown};
    }
    m_PassName = colon;
    m_PassName.front() = '/';
    return {m_PassName.c_str(), true, Kind::kUnknown};
}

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
    Tag tag = classify(name);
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
    // Only its lines would tell of such a tag.
    if (tag.startsNothing() && !ImsLog::isEnabled()) {
        return kHandled;
    }
    XMLElement* open = top();
    // The end tag of a leaf offers its text to the open element, which `processOther` would do after the rest below,
    // all of which only writes lines or chooses what they say.
    if (tag.isEnd && isLeafKind(tag.kind) && !ImsLog::isEnabled()) {
        if (open != nullptr) {
            open->ProcessUnMarshall(tag.name, value, nullptr);
        }
        releaseClosedRefused();
        return kHandled;
    }
    const bool wasInsideRefused = insideRefused();
    const bool refusedBefore = open != nullptr && isRefusing(*open, tag);
    passOver(tag.kind == Kind::kUnknown || refusedBefore || wasInsideRefused);
    // A parent that refuses a kind of child, or has no more room for it, does so every time.
    const auto remember = [&] {
        // A status refuses the start tag of its basic, which brings no text yet, every time: nothing to remember.
        if (!refusedBefore && !wasInsideRefused && !tag.isEnd && isPidfKind(tag.kind) && tag.kind != Kind::kBasic) {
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
        // `processExtension` has offered the open element a leaf's text: offered again, it would only write lines. So
        // would the end tag of an extension element, which no element takes.
        if ((isLeafKind(tag.kind) || (tag.isEnd && isExtensionKind(tag.kind))) && !ImsLog::isEnabled()) {
            return;
        }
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
    return processExtension(Tag::ofLocalName(name), value);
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

xr_presence* PresenceUnMarshaller::UnMarshall(std::string_view text) {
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
