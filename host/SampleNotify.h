// Builders of presence documents and of the NOTIFYs that carry them, for the demo, the tests and the benchmark. They
// escape nothing, and give the same bytes every time. Any thread may call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "modem/CapabilityMessages.h"
#include "modem/RcsIpcMessage.h"

namespace sample {

inline constexpr char kPidfType[] = "application/pidf+xml";
inline constexpr char kRlmiType[] = "application/rlmi+xml";
inline constexpr char kListType[] = "multipart/related;type=\"application/rlmi+xml\";boundary=\"next\"";
inline constexpr char kListUri[] = "sip:friends@example.com";
inline constexpr size_t kTuplesPerContact = 6;

// Documents.

// An open tuple. `servcaps` is what goes inside that element, which is left out when it is empty.
std::string tuple(std::string_view contact, std::string_view serviceId, std::string_view version,
                  std::string_view servcaps = {});
std::string pidf(std::string_view entity, std::string_view tuples);
// A resource with one active instance.
std::string resource(std::string_view uri, std::string_view cid);
std::string rlmi(std::string_view resources);

// "tel:+15550000" and up.
std::string contactUri(size_t index);
// The document of a contact with `kTuplesPerContact` services, of about 2.7 KB.
std::string contactPidf(std::string_view uri);

// Bodies.

struct Part {
    std::string headers;  // each line ends in CRLF
    std::string body;
};

Part rlmiPart(std::string document);
Part pidfPart(std::string_view contentId, std::string document);
// The RLMI root that lists `uris`, then `contactPidf` of each.
std::vector<Part> listParts(const std::vector<std::string>& uris);
// The same for the first `contacts` values of `contactUri`.
std::vector<Part> listParts(size_t contacts);
// A body of `kListType`.
std::string multipart(const std::vector<Part>& parts);
// A text that would shrink more than the module accepts gets padding behind the stream.
std::string gzip(std::string_view text);

// NOTIFYs, of an active subscription. They end the process if the body does not fit the record.

UCE_IND_NOTIFYMSGRECEIVED plainNotify(std::string_view contentType, std::string_view body);
UCE_IND_NOTIFYMSGRECEIVED gzipNotify(std::string_view contentType, std::string_view text);

// A gzipped PIDF NOTIFY of the largest size that the modem passes on, its presence element filled with `piece`.
UCE_IND_NOTIFYMSGRECEIVED largestPidfNotify(std::string_view piece);

// NOTIFYs of the largest size that the modem passes on, built to cost the module the most: many elements that the
// readers do not know or refuse, documents that no resource names, lists full of tuples.
struct Hostile {
    std::string name;
    UCE_IND_NOTIFYMSGRECEIVED notify;
};
std::vector<Hostile> hostileNotifies();
// Their names, in the same order, and one of them alone; an unknown name ends the process.
std::vector<std::string> hostileNames();
UCE_IND_NOTIFYMSGRECEIVED hostileNotify(std::string_view name);

// The SIP code in the module's answer to a NOTIFY; 0 for any other request.
uint16_t answerCode(const RcsIpcMessage& request);

}  // namespace sample
