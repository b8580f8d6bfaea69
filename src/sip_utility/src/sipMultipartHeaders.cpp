#include "sip_utility/src/sipMultipartHeaders.h"

#include <memory>
#include <new>

#include "imsframework/ImsLog.h"
#include "sip_utility/src/Ascii.h"
#include "sip_utility/src/TextViews.h"
#include "sip_utility/src/sipMultipartmessagebody.h"
#include "sip_utility/src/xrSipHeader.h"

namespace sip_utility {
namespace {

// Far beyond any real MIME header, and a bound on what a peer can make the header grammar do with one line.
constexpr size_t kMaxHeaderLineLength = 2048;

unsigned char countHeaderSlots(std::string_view block) {
    unsigned char lines = 0;
    for (; !block.empty() && lines < SipMultipartMessageBody::kMaxHeaders; ++lines) {
        takeField(block, kCrlf);
    }
    return lines;
}

// A header built in the room that its part sets aside is only destroyed; one from the heap is deleted.
struct HeaderDisposal {
    bool inRoom = false;

    void operator()(SipHeader* header) const {
        if (inRoom) {
            header->~SipHeader();
        } else {
            delete header;
        }
    }
};

using BuiltHeader = std::unique_ptr<SipHeader, HeaderDisposal>;

// In the part's room when it has a free slot. Without one the header is still built, and then refused, as any other.
BuiltHeader buildHeader(SipMultipartMessageBody& part, const SipString& name, const SipString& value) {
    if (void* const room = part.roomForSipHeader()) {
        return {new (room) SipHeader(name, value), HeaderDisposal{.inRoom = true}};
    }
    return {new SipHeader(name, value), HeaderDisposal{.inRoom = false}};
}

// Empty when the header has no usable boundary.
std::string_view nestedBoundaryOf(const SipHeader& contentType) {
    const std::optional<std::string_view> boundary = boundaryOf(contentType);
    if (!boundary) {
        IMS_LOG(kError, "SipConnection::ParseAndStoreMsgHeaders| no boundary");
    } else if (boundary->empty()) {
        IMS_LOG(kError, "SipConnection::ParseAndStoreMsgHeaders| empty boundary");
    }
    return boundary.value_or("");
}

}  // namespace

bool isMultipartType(const SipHeader& contentType) {
    return contentType.getValue().view().find("multipart") != std::string_view::npos;
}

std::optional<std::string_view> boundaryOf(const SipHeader& contentType) {
    const SipString* const parameter = contentType.getParams().getParameter("boundary");
    if (parameter == nullptr) {
        return std::nullopt;
    }
    return withoutQuotes(parameter->view());
}

StoredHeaders HeaderReader::store(SipMultipartMessageBody& part, std::string_view block) {
    IMS_LOG(kDetail, "SipConnection::ParseAndStoreMsgHeaders");
    if (block.empty()) {
        IMS_LOG(kError, "SipConnection::ParseAndStoreMsgHeaders | no Headers");
        return {.complete = true, .nestedBoundary = {}};
    }
    LineBudget noRoom;
    const StoredHeaders result = storeEach(part, block, noRoom);
    if (noRoom.passedOver() != 0) {
        IMS_LOG(kDetail,
                "SipConnection::ParseAndStoreMsgHeaders | %zu more lines on headers without room were passed over",
                noRoom.passedOver());
    }
    return result;
}

// The lines about headers for which the part has no room are passed over, on `noRoom`.
StoredHeaders HeaderReader::storeEach(SipMultipartMessageBody& part, std::string_view block, LineBudget& noRoom) {
    const unsigned char slots = countHeaderSlots(block);
    StoredHeaders result;
    if (!part.AllocSipHeaders(slots)) {
        IMS_LOG(kError, "SipConnection::ParseAndStoreMsgHeaders | AllocSipHeaders return false");
        return result;
    }
    unsigned stored = 0;
    while (!block.empty()) {
        const std::string_view line = takeField(block, kCrlf);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            IMS_LOG(kError, "SipConnection::ParseAndStoreMsgHeaders | illegal header");
            return result;
        }
        if (line.size() > kMaxHeaderLineLength) {
            IMS_LOG(kError, "SipConnection::ParseAndStoreMsgHeaders | header of %zu bytes is too long", line.size());
            continue;
        }
        noRoom.passOver(stored == slots);
        const SipHeader* const header = storeHeader(part, line.substr(0, colon), line.substr(colon + 1));
        noRoom.passOver(false);
        stored += header != nullptr ? 1 : 0;
        if (header != nullptr && caselessEqual(header->getName().view(), kContentType) && isMultipartType(*header)) {
            result.nestedBoundary = nestedBoundaryOf(*header);
            if (result.nestedBoundary.empty()) {
                return result;
            }
        }
    }
    result.complete = true;
    return result;
}

// The header, now owned by `part`, or null when it was dropped.
const SipHeader* HeaderReader::storeHeader(SipMultipartMessageBody& part, std::string_view name,
                                           std::string_view value) {
    value = withoutOuterBlanks(value);
    if (skip(value, "<")) {
        value = takeField(value, ">");
    }
    mName.assign(name);
    mValue.assign(value);
    IMS_LOG(kDetail, "ParseAndStoreMsgHeaders | header-name: %s", mName.getText());
    IMS_LOG(kDetail, "ParseAndStoreMsgHeaders | header-value: %s", mValue.getText());

    BuiltHeader header = buildHeader(part, mName, mValue);
    if (header->getStatus() != kSipOk) {
        IMS_LOG(kDetail, "SipConnection::ParseAndStoreMsgHeaders | sip header returns exception");
        return nullptr;
    }
    return part.AddSipHeaders(header.get()) ? header.release() : nullptr;
}

}  // namespace sip_utility
