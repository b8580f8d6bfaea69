#include "uce/IMSPresenceXmlParser.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

#include "uce/Capabilities.h"
#include "uce/ServiceNames.h"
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
void copyGiven(char (&field)[Capacity], const Malloced<char>& text) {
    if (text) {
        uce::setField(field, text.get());
    }
}

void copyFirstName(char (&field)[uce::kNameCapacity], const xml::OwnedList<xr_name>& names) {
    if (const xr_name* name = names.at(0)) {
        copyGiven(field, name->mValue);
    }
}

// The later of the tuple's first two extensions that is named `tag`, or null. Only an `Extension` has that name.
template <typename Extension>
const Extension* findExtension(const xr_tuple& tuple, const char* tag) {
    const XMLElement* found = nullptr;
    for (uint16_t i = 0; i < kExtensionsRead; ++i) {
        const XMLElement* child = tuple.mExtensions.at(i);
        if (child != nullptr && child->TagName() != nullptr && uce::equalsIgnoringCase(child->TagName(), tag)) {
            found = child;
        }
    }
    return static_cast<const Extension*>(found);
}

void copyServiceCaps(xrRichPresenceInfo& record, const xr_ns_caps_servcaps& caps) {
    record.audio = caps.mAudio == xml::CapsFlag::kTrue ? 1 : 0;
    record.video = caps.mVideo == xml::CapsFlag::kTrue ? 1 : 0;
    if (caps.mDuplex && caps.mDuplex->mSupported && caps.mDuplex->mSupported->mFull) {
        uce::setField(record.duplex, "full");
    }
}

// Whether `parseTuple` fills a record for `tuple`.
bool isKept(IMSPresenceXmlParser& parser, const xr_tuple& tuple) {
    if (tuple.mExtensions.empty()) {
        return false;
    }
    const auto* description = findExtension<xr_ns_oma_pres_service_description>(tuple, serviceDescTag);
    return description == nullptr ||
           parser.serviceIdSupported(description->mServiceId.get(), description->mVersion.get());
}

// The tree of a PIDF document; null when it does not read as one.
std::unique_ptr<xr_presence> readPresence(const char* pidf) {
    PresenceContext context;
    return std::unique_ptr<xr_presence>(context.createUnMarshaller()->UnMarshall(pidf));
}

void copyTuples(IMSPresenceXmlParser& parser, xrRichPresenceNotifyIndvResource& document,
                const xml::OwnedList<xr_tuple>& tuples) {
    // A record is over a hundred times the size of an empty tuple, so only the tuples that are kept get room.
    // `parseTuple` clears a record when it uses it.
    size_t room = 0;
    for (const xr_tuple* tuple : tuples) {
        room += isKept(parser, *tuple) ? 1 : 0;
    }
    if (room != 0) {
        document.tuples = static_cast<xrRichPresenceInfo*>(std::malloc(room * sizeof(xrRichPresenceInfo)));
    }
    for (xr_tuple* tuple : tuples) {
        document.tupleCount += parser.parseTuple(document.tupleCount, tuple, &document);
    }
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
    const std::unique_ptr<xr_presence> tree = readPresence(pidf);
    if (!tree) {
        return nullptr;
    }
    auto* document = uce::allocateRecord<xrRichPresenceNotifyIndvResource>();
    if (document != nullptr && tree->mEntity) {
        copyGiven(document->entity, tree->mEntity);
        copyTuples(*this, *document, tree->mTuples);
    }
    return document;
}

namespace uce {

DecodedPidf decodePidfTuples(IMSPresenceXmlParser& parser, const char* pidf,
                             const std::function<void(const xrRichPresenceInfo&)>& keep) {
    const std::unique_ptr<xr_presence> tree = readPresence(pidf);
    if (!tree) {
        return nullptr;
    }
    DecodedPidf document(allocateRecord<xrRichPresenceNotifyIndvResource>());
    if (document && tree->mEntity) {
        copyGiven(document->entity, tree->mEntity);
        xrRichPresenceInfo record;
        xrRichPresenceNotifyIndvResource scratch{.tuples = &record, .tupleCount = 0, .entity = ""};
        for (xr_tuple* tuple : tree->mTuples) {
            if (parser.parseTuple(0, tuple, &scratch) != 0) {
                keep(record);
                ++document->tupleCount;
            }
        }
    }
    return document;
}

std::optional<std::string> entityOfPidf(const char* pidf) {
    const std::unique_ptr<xr_presence> tree = readPresence(pidf);
    if (!tree) {
        return std::nullopt;
    }
    // Cut as the record of a decoded document would cut it.
    char entity[kUriCapacity] = "";
    copyGiven(entity, tree->mEntity);
    return entity;
}

}  // namespace uce

unsigned IMSPresenceXmlParser::parseTuple(unsigned short index, xr_tuple* tuple,
                                          xrRichPresenceNotifyIndvResource* doc) {
    // Only a tuple that is kept has room.
    if (tuple == nullptr || !isKept(*this, *tuple) || doc == nullptr || doc->tuples == nullptr) {
        return 0;
    }
    xrRichPresenceInfo& record = doc->tuples[index];
    std::memset(&record, 0, sizeof record);
    record.basicStatus = uce::BasicStatus::kClosed;

    if (const auto* description = findExtension<xr_ns_oma_pres_service_description>(*tuple, serviceDescTag)) {
        copyGiven(record.serviceId, description->mServiceId);
        copyGiven(record.description, description->mDescription);
        copyGiven(record.version, description->mVersion);
    }
    if (const auto* caps = findExtension<xr_ns_caps_servcaps>(*tuple, servCapsTag)) {
        copyServiceCaps(record, *caps);
    }
    copyGiven(record.timestamp, tuple->mTimestamp);
    if (tuple->mContact) {
        copyGiven(record.contact, tuple->mContact->mValue);
    }
    if (tuple->mStatus && tuple->mStatus->mBasic == xml::BasicStatus::kOpen) {
        record.basicStatus = uce::BasicStatus::kOpen;
    }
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
    ListContext context;
    const std::unique_ptr<xr_list> tree(context.createUnMarshaller()->UnMarshall(rlmi));
    if (!tree || !tree->mUri || tree->mResources.empty()) {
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

    xrResourceInfo** tail = &list->resources;
    for (xr_resource* resource : tree->mResources) {
        Malloced<xrResourceInfo> info(uce::allocateRecord<xrResourceInfo>());
        if (fillResourceInfo(resource, info.get()) != 0) {
            *tail = info.release();
            tail = &(*tail)->next;
            ++list->resourceCount;
        } else if (list->resourceCount == 0) {
            return info ? nullptr : list.release();  // the first resource is refused, or there is no memory for it
        }
    }
    return list.release();
}

unsigned IMSPresenceXmlParser::fillResourceInfo(xr_resource* resource, xrResourceInfo* info) {
    if (resource == nullptr || info == nullptr || !resource->mUri ||
        std::strlen(resource->mUri.get()) < kShortestResourceUri) {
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
    for (xrResourceInfo* resource = list->resources; resource != nullptr;) {
        std::free(std::exchange(resource, resource->next));
    }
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
