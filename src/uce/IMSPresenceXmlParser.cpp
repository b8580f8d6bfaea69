#include "uce/IMSPresenceXmlParser.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory_resource>
#include <string_view>
#include <utility>
#include <vector>

#include "imsframework/ImsLog.h"
#include "uce/Capabilities.h"
#include "uce/ServiceNames.h"
#include "xml/inc/DocumentArena.h"
#include "xml/inc/PresenceEntity.h"
#include "xml/inc/XMLPresence.h"
#include "xml/inc/XMLResourceList.h"
#include "xml/inc/XMLRlmi.h"

namespace service = uce::service;

// The service names end in a NUL: they are views of literals.
const char* const supportedServiceIds[24]{
    service::kRcseDp.data(),
    service::kMmtel.data(),
    service::kImSession.data(),
    service::kChatSession.data(),
    service::kStoredGroupChat.data(),
    service::kFileTransfer.data(),
    service::kFileThumbnail.data(),
    service::kFileTransfer.data(),
    service::kFileOverHttp.data(),
    service::kStandaloneMessaging.data(),
    service::kGeoPullByFile.data(),
    service::kGeoPull.data(),
    service::kGeoPush.data(),
    service::kIpCall.data(),
    service::kIpVideoCallOnly.data(),
    service::kGeoSms.data(),
    service::kCallComposer.data(),
    service::kCallUnanswered.data(),
    service::kSharedMap.data(),
    service::kSharedSketch.data(),
    service::kChatbot.data(),
    service::kIsBot.data(),
    service::kStandaloneChatbot.data(),
    service::kCallComposer.data(),
};

const char* const serviceDescTag = "service-description";
const char* const servCapsTag = "servcaps";

namespace {

constexpr uint16_t kExtensionsRead = 2;
constexpr size_t kShortestResourceUri = 5;

// Whether a resource has a uri that may name a contact.
bool isUsable(const xr_resource* resource) {
    return resource != nullptr && resource->mUri && std::strlen(resource->mUri.get()) >= kShortestResourceUri;
}

// Of the instances of a resource (RFC 4662), the first that names a part, else the first; null when there is none.
const xr_instance* instanceToDeliver(const xr_resource& resource) {
    for (const xr_instance* instance : resource.mInstances) {
        if (instance->mCid && *instance->mCid.get() != '\0') {
            return instance;
        }
    }
    return resource.mInstances.at(0);
}

// A text that the document does not give leaves the field alone.
template <size_t Capacity>
void copyGiven(char (&field)[Capacity], const xml::Text& text) {
    if (text) {
        uce::setField(field, text.get());
    }
}

void copyFirstName(char (&field)[uce::kNameCapacity], const xml::OwnedList<xr_name>& names) {
    if (const xr_name* name = names.at(0)) {
        copyGiven(field, name->mValue);
    }
}

// An extension's own name settles it without a comparison of the texts. Only an `Extension` has that name.
template <typename Extension>
bool isNamed(const char* name, const char* tag) {
    return name == Extension::kTexts.tagName || uce::equalsIgnoringCase(name, tag);
}

// The service description and the servcaps of a tuple: of each, the later of its first two extensions so named.
struct TupleExtensions {
    const xr_ns_oma_pres_service_description* description = nullptr;
    const xr_ns_caps_servcaps* caps = nullptr;
};

TupleExtensions extensionsOf(const xr_tuple& tuple) {
    TupleExtensions found;
    for (uint16_t i = 0; i < kExtensionsRead; ++i) {
        const XMLElement* child = tuple.mExtensions.at(i);
        const char* name = child != nullptr ? child->TagName() : nullptr;
        if (name == nullptr) {
            continue;
        }
        if (isNamed<xr_ns_oma_pres_service_description>(name, serviceDescTag)) {
            found.description = static_cast<const xr_ns_oma_pres_service_description*>(child);
        } else if (isNamed<xr_ns_caps_servcaps>(name, servCapsTag)) {
            found.caps = static_cast<const xr_ns_caps_servcaps*>(child);
        }
    }
    return found;
}

// Of a text of the document, what a field of `Capacity` holds.
template <size_t Capacity>
std::string_view cutTo(const xml::Text& text) {
    return text ? std::string_view(text.get()).substr(0, Capacity - 1) : std::string_view();
}

// What the record of a kept tuple holds of it for the conversion.
uce::TupleFields fieldsOfTuple(const xr_tuple& tuple, const TupleExtensions& extensions) {
    const auto* description = extensions.description;
    const auto* caps = extensions.caps;
    uce::TupleFields fields;
    if (description != nullptr) {
        fields.service.id = cutTo<sizeof xrRichPresenceInfo::serviceId>(description->mServiceId);
        fields.service.version = cutTo<sizeof xrRichPresenceInfo::version>(description->mVersion);
    }
    if (caps != nullptr) {
        fields.service.audio = caps->mAudio == xml::CapsFlag::kTrue;
        fields.service.video = caps->mVideo == xml::CapsFlag::kTrue;
    }
    if (tuple.mContact) {
        fields.contact = cutTo<sizeof xrRichPresenceInfo::contact>(tuple.mContact->mValue);
    }
    fields.timestamp = cutTo<sizeof xrRichPresenceInfo::timestamp>(tuple.mTimestamp);
    return fields;
}

// Whether `parseTuple` fills a record for `tuple`, with the extensions that it reads then.
struct TupleCheck {
    bool kept = false;
    TupleExtensions extensions;
};

TupleCheck checkTuple(IMSPresenceXmlParser& parser, const xr_tuple& tuple) {
    if (tuple.mExtensions.empty()) {
        return {};
    }
    const TupleExtensions extensions = extensionsOf(tuple);
    const auto* description = extensions.description;
    return {
        description == nullptr || parser.serviceIdSupported(description->mServiceId.get(), description->mVersion.get()),
        extensions};
}

// What `parseTuple` writes for a tuple that is kept.
void fillRecord(xrRichPresenceInfo& record, const xr_tuple& tuple, const TupleExtensions& extensions) {
    std::memset(&record, 0, sizeof record);
    record.basicStatus = uce::BasicStatus::kClosed;
    const auto* description = extensions.description;
    const auto* caps = extensions.caps;
    const uce::TupleFields fields = fieldsOfTuple(tuple, extensions);
    uce::setField(record.serviceId, fields.service.id);
    uce::setField(record.version, fields.service.version);
    record.audio = fields.service.audio ? 1 : 0;
    record.video = fields.service.video ? 1 : 0;
    uce::setField(record.contact, fields.contact);
    uce::setField(record.timestamp, fields.timestamp);
    if (description != nullptr) {
        copyGiven(record.description, description->mDescription);
    }
    if (caps != nullptr && caps->mDuplex && caps->mDuplex->mSupported && caps->mDuplex->mSupported->mFull) {
        uce::setField(record.duplex, "full");
    }
    if (tuple.mStatus && tuple.mStatus->mBasic == xml::BasicStatus::kOpen) {
        record.basicStatus = uce::BasicStatus::kOpen;
    }
}

// The tree of a PIDF document; null when it does not read as one. Open an arena before it. `pidf` is a C string or a
// view of one, which may hold a NUL of its own.
template <typename Text>
xml::ArenaTree<xr_presence> readPresence(Text pidf) {
    return xml::ArenaTree<xr_presence>(PresenceUnMarshaller().UnMarshall(pidf));
}

// Checks each tuple once, then calls `reserve` with the number kept and `take(tuple, extensions)` for each of them.
template <typename Reserve, typename Take>
void forKeptTuples(IMSPresenceXmlParser& parser, const xml::OwnedList<xr_tuple>& tuples, Reserve reserve, Take take) {
    // The checks of an ordinary document fit here.
    std::array<std::byte, 16 * sizeof(TupleCheck)> usual;
    std::pmr::monotonic_buffer_resource memory(usual.data(), usual.size());
    std::pmr::vector<TupleCheck> checks(&memory);
    checks.reserve(tuples.size());
    size_t kept = 0;
    for (const xr_tuple* tuple : tuples) {
        kept += checks.emplace_back(checkTuple(parser, *tuple)).kept ? 1 : 0;
    }
    if (!reserve(kept)) {
        return;
    }
    const TupleCheck* check = checks.data();
    for (const xr_tuple* tuple : tuples) {
        if (check->kept) {
            take(*tuple, check->extensions);
        }
        ++check;
    }
}

void copyTuples(IMSPresenceXmlParser& parser, xrRichPresenceNotifyIndvResource& document,
                const xml::OwnedList<xr_tuple>& tuples) {
    // A record is over a hundred times the size of an empty tuple, so only the tuples that are kept get room.
    const auto reserve = [&document](size_t kept) {
        if (kept == 0) {
            return false;
        }
        document.tuples = static_cast<xrRichPresenceInfo*>(std::malloc(kept * sizeof(xrRichPresenceInfo)));
        if (document.tuples == nullptr) {
            IMS_LOG(kError, "decodePidfXml: no memory for the records of %zu tuples", kept);
        }
        return document.tuples != nullptr;
    };
    forKeptTuples(parser, tuples, reserve, [&document](const xr_tuple& tuple, const TupleExtensions& extensions) {
        fillRecord(document.tuples[document.tupleCount++], tuple, extensions);
    });
}

// What `decodePidfXml` gives.
template <typename Text>
xrRichPresenceNotifyIndvResource* decodeRecords(IMSPresenceXmlParser& parser, Text pidf) {
    const xml::DocumentArena arena;
    const xml::ArenaTree<xr_presence> tree = readPresence(pidf);
    if (!tree) {
        return nullptr;
    }
    auto* document = uce::allocateRecord<xrRichPresenceNotifyIndvResource>();
    if (document != nullptr && tree->mEntity) {
        copyGiven(document->entity, tree->mEntity);
        copyTuples(parser, *document, tree->mTuples);
    }
    return document;
}

}  // namespace

IMSPresenceXmlParser::IMSPresenceXmlParser()
    : mPresenceContext(std::make_unique<PresenceContext>()),
      mResourceListsContext(std::make_unique<ResourceListsContext>()),
      mResourceListsFactory(mResourceListsContext->createBinderFactory()),
      mResourceListsWriter(mResourceListsContext->createMarshaller()) {
    mResourceListsContext->createUnMarshaller();
    mPresenceContext->createBinderFactory();
    mPresenceContext->createMarshaller();
    mPresenceContext->createUnMarshaller();
}

IMSPresenceXmlParser::~IMSPresenceXmlParser() = default;

xrRichPresenceNotifyIndvResource* IMSPresenceXmlParser::decodePidfXml(const char* pidf) {
    return decodeRecords(*this, pidf);
}

xrRichPresenceNotifyIndvResource* IMSPresenceXmlParser::decodePidfXml(std::string_view pidf) {
    return decodeRecords(*this, pidf);
}

namespace uce {

std::optional<TupleInfos> decodePidfTuples(IMSPresenceXmlParser& parser, std::string_view pidf,
                                           xrRichPresenceNotifyIndvResource& document) {
    const xml::DocumentArena arena;
    std::optional<TupleInfos> tuples;
    {
        const xml::ArenaTree<xr_presence> tree = readPresence(pidf);
        if (!tree) {
            return std::nullopt;
        }
        if (tree->mEntity) {
            copyGiven(document.entity, tree->mEntity);
            // The conversion starts, and says so, at the first tuple kept.
            const auto reserve = [&tuples](size_t kept) {
                if (kept != 0) {
                    tuples.emplace(kept);
                }
                return true;
            };
            forKeptTuples(parser, tree->mTuples, reserve,
                          [&](const xr_tuple& tuple, const TupleExtensions& extensions) {
                              tuples->add(fieldsOfTuple(tuple, extensions));
                              ++document.tupleCount;
                          });
        }
    }
    // For a document that keeps none, once its tree is gone.
    if (!tuples) {
        tuples.emplace();
    }
    return tuples;
}

std::optional<std::string> entityOfPidf(std::string_view pidf) {
    // Cut as the record of a decoded document would cut it.
    const auto cut = [](std::string_view text) {
        char entity[kUriCapacity] = "";
        setField(entity, text);
        return std::string(entity);
    };
    // With logging on, only the reader writes the lines of the document's elements.
    if (!ImsLog::isEnabled()) {
        const xml::PresenceEntity checked = xml::readPresenceEntity(pidf);
        switch (checked.outcome) {
            case xml::PresenceEntity::Outcome::kRefused:
                return std::nullopt;
            case xml::PresenceEntity::Outcome::kRead:
                return cut(checked.entity);
            case xml::PresenceEntity::Outcome::kUnsure:
                break;
        }
    }
    const xml::DocumentArena arena;
    const xml::ArenaTree<xr_presence> tree = readPresence(pidf);
    if (!tree) {
        return std::nullopt;
    }
    return cut(tree->mEntity ? tree->mEntity.get() : "");
}

}  // namespace uce

unsigned IMSPresenceXmlParser::parseTuple(unsigned short index, xr_tuple* tuple,
                                          xrRichPresenceNotifyIndvResource* doc) {
    // Only a tuple that is kept has room.
    if (tuple == nullptr || doc == nullptr || doc->tuples == nullptr) {
        return 0;
    }
    const TupleCheck check = checkTuple(*this, *tuple);
    if (!check.kept) {
        return 0;
    }
    fillRecord(doc->tuples[index], *tuple, check.extensions);
    return 1;
}

bool IMSPresenceXmlParser::serviceIdSupported(const char* serviceId, const char* /*version*/) {
    if (serviceId == nullptr) {
        return false;
    }
    // Measured once rather than on every comparison of every tuple.
    static const auto kKnown = [] {
        std::array<std::string_view, std::size(supportedServiceIds)> known;
        std::copy(std::begin(supportedServiceIds), std::end(supportedServiceIds), known.begin());
        return known;
    }();
    return std::any_of(kKnown.begin(), kKnown.end(), [id = std::string_view(serviceId)](std::string_view known) {
        return uce::equalsIgnoringCase(known, id);
    });
}

xrRichPresenceNotifyList* IMSPresenceXmlParser::decodeRlmiXml(const char* rlmi) {
    return decodeList(rlmi);
}

xrRichPresenceNotifyList* IMSPresenceXmlParser::decodeRlmiXml(std::string_view rlmi) {
    return decodeList(rlmi);
}

template <typename Text>
xrRichPresenceNotifyList* IMSPresenceXmlParser::decodeList(Text rlmi) {
    const xml::DocumentArena arena;
    ListContext context;
    const xml::ArenaTree<xr_list> tree(context.createUnMarshaller()->UnMarshall(rlmi));
    if (!tree || !tree->mUri || tree->mResources.empty() || !isUsable(tree->mResources.at(0))) {
        return nullptr;
    }
    uce::DecodedRlmi list(uce::allocateRecord<xrRichPresenceNotifyList>());
    if (!list) {
        return nullptr;
    }
    uce::setField(list->uri, {tree->mUri.get(), std::strcspn(tree->mUri.get(), ";")});
    list->version = tree->mVersion;
    list->fullState = tree->mFullState;
    copyFirstName(list->name, tree->mNames);

    // The records of all usable resources lie in one block, which the first of them begins.
    size_t usable = 0;
    for (const xr_resource* resource : tree->mResources) {
        usable += isUsable(resource) ? 1 : 0;
    }
    auto* records = static_cast<xrResourceInfo*>(std::malloc(usable * sizeof(xrResourceInfo)));
    if (records == nullptr) {
        IMS_LOG(kError, "decodeRlmiXml: no memory for the records of %zu resources", usable);
        return list.release();
    }
    list->resources = records;
    xrResourceInfo* last = nullptr;
    for (xr_resource* resource : tree->mResources) {
        if (!isUsable(resource)) {
            continue;
        }
        xrResourceInfo* info = records + list->resourceCount++;
        // Cleared one at a time as they are filled, while each is in the cache, rather than the whole block first.
        std::memset(info, 0, sizeof *info);
        fillResourceInfo(resource, info);
        if (last != nullptr) {
            last->next = info;
        }
        last = info;
    }
    return list.release();
}

unsigned IMSPresenceXmlParser::fillResourceInfo(xr_resource* resource, xrResourceInfo* info) {
    if (info == nullptr || !isUsable(resource)) {
        return 0;
    }
    copyGiven(info->uri, resource->mUri);
    copyFirstName(info->name, resource->mNames);
    if (const xr_instance* instance = instanceToDeliver(*resource)) {
        copyGiven(info->instanceId, instance->mId);
        if (instance->mState != xml::InstanceState::kNotGiven) {
            info->state = static_cast<uce::ResourceState>(instance->mState);
        }
        copyGiven(info->reason, instance->mReason);
        copyGiven(info->cid, instance->mCid);
    }
    return 1;
}

void IMSPresenceXmlParser::freePresenceNotifyList(xrRichPresenceNotifyList* list) {
    uce::freeNotifyList(list);
}

void uce::freeNotifyList(xrRichPresenceNotifyList* list) {
    if (list == nullptr) {
        return;
    }
    std::free(list->resources);  // all of them: see decodeRlmiXml
    std::free(list);
}

char* IMSPresenceXmlParser::encodeResListsXml(xrRichPresenceSubscribeList* list) {
    if (list == nullptr || list->count == 0 || list->uris == nullptr) {
        return nullptr;
    }
    auto members = std::make_unique<xr_listType>();
    char unnamed[] = "dummy-rfc5367";
    members->setNameValue(*list->listName != '\0' ? list->listName : unnamed);
    for (uint32_t i = 0; i < list->count; ++i) {
        auto entry = std::make_unique<xr_entryType>();
        entry->mUri = xml::copyText(list->uris[i]);
        if (!members->mChildren.append(std::move(entry))) {
            return nullptr;
        }
    }
    const std::unique_ptr<xr_resource_lists> root(mResourceListsFactory->CreateRootElement());
    return root->mLists.append(std::move(members)) ? mResourceListsWriter->Marshall(root.get()) : nullptr;
}
