// The one place where the presence services meet the XML library: documents in, flat records out.
//
// The decoders change no state of the parser, so any number of threads may call them at once. One thread at a time
// may encode.
#pragma once

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "uce/PresenceRecords.h"
#include "uce/PresenceTupleWrapper.h"

class PresenceContext;
class ResourceListsContext;
class ResourceListsDataBinder;
class XMLMarshaller;
class xr_resource;
class xr_tuple;

// The services that a tuple may describe. Two of them are listed twice.
extern const char* const supportedServiceIds[24];

// The tag names of the two extensions of a tuple that are read.
extern const char* const serviceDescTag;
extern const char* const servCapsTag;

class IMSPresenceXmlParser {
public:
    IMSPresenceXmlParser();
    virtual ~IMSPresenceXmlParser();

    // Null for a text that is no PIDF document. The caller owns the result: see `uce::DecodedPidf`. A document without
    // entity has no tuples.
    xrRichPresenceNotifyIndvResource* decodePidfXml(const char* pidf);
    // The same for the document that `pidf` holds up to its first NUL, if it holds one.
    xrRichPresenceNotifyIndvResource* decodePidfXml(std::string_view pidf);
    // Null for a text that is no RLMI document, has no uri or does not begin with a usable resource. The caller owns
    // the result, and releases it with `freePresenceNotifyList` alone: the records of its resources lie in one block.
    // See `uce::DecodedRlmi`.
    xrRichPresenceNotifyList* decodeRlmiXml(const char* rlmi);
    // The same for the document that `rlmi` holds up to its first NUL, if it holds one.
    xrRichPresenceNotifyList* decodeRlmiXml(std::string_view rlmi);
    // Null for an empty list, or one too long for a document. The text stays the parser's, until the next call.
    char* encodeResListsXml(xrRichPresenceSubscribeList* list);

    // Fills `doc->tuples[index]` and returns 1, or returns 0 for a tuple that has no extensions or describes an
    // unsupported service.
    unsigned parseTuple(unsigned short index, xr_tuple* tuple, xrRichPresenceNotifyIndvResource* doc);
    // Fills a zeroed `info` from the resource and from the first of its instances that names a part, else from its
    // first instance, and returns 1; returns 0 for a resource without a plausible uri.
    unsigned fillResourceInfo(xr_resource* resource, xrResourceInfo* info);
    // Without regard to case, and whatever the version.
    bool serviceIdSupported(const char* serviceId, const char* version);
    // Releases a list that `decodeRlmiXml` made, with all its resources. Null is ignored.
    void freePresenceNotifyList(xrRichPresenceNotifyList* list);

private:
    // What the two `decodeRlmiXml` do; `rlmi` is a C string or a view.
    template <typename Text>
    xrRichPresenceNotifyList* decodeList(Text rlmi);

    const std::unique_ptr<PresenceContext> mPresenceContext;  // the decoders make contexts of their own
    const std::unique_ptr<ResourceListsContext> mResourceListsContext;
    ResourceListsDataBinder* const mResourceListsFactory;  // these two belong to mResourceListsContext
    XMLMarshaller* const mResourceListsWriter;
};

namespace uce {

// The entity of the PIDF document that `pidf` holds up to its first NUL, as `decodePidfXml` gives it, without the
// records of its tuples; nothing for a text that is no PIDF document. Any thread may call.
std::optional<std::string> entityOfPidf(std::string_view pidf);

// What `freePresenceNotifyList` does, for those that hold no parser.
void freeNotifyList(xrRichPresenceNotifyList* list);

struct DecodedDeleter {
    void operator()(xrRichPresenceNotifyIndvResource* document) const {
        std::free(document->tuples);
        std::free(document);
    }
    void operator()(xrRichPresenceNotifyList* list) const { freeNotifyList(list); }
};

// Owners for what the decoders return.
using DecodedPidf = std::unique_ptr<xrRichPresenceNotifyIndvResource, DecodedDeleter>;
using DecodedRlmi = std::unique_ptr<xrRichPresenceNotifyList, DecodedDeleter>;

// What `decodePidfXml` gives, into `document`, except that the kept tuples go straight into the form that the per-SIM
// clients get, and `tuples` stays null: no record of a tuple is made. `tupleCount` counts the tuples kept. Nothing,
// with `document` left alone, for a text that is no PIDF document. The document is `pidf` up to its first NUL, if it
// holds one.
std::optional<TupleInfos> decodePidfTuples(IMSPresenceXmlParser& parser, std::string_view pidf,
                                           xrRichPresenceNotifyIndvResource& document);

}  // namespace uce
