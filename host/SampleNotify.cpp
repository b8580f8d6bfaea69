#include "host/SampleNotify.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>

#include "uce/ServiceNames.h"

namespace sample {

namespace {

constexpr size_t kFirstNumber = 15550000;
constexpr size_t kMaxInflationRatio = 60;
constexpr int kGzipWindowBits = 16 + MAX_WBITS;
constexpr size_t kTupleIds = 1000000;
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

std::string join(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (const std::string_view piece : pieces) {
        text += piece;
    }
    return text;
}

}  // namespace

std::string tuple(std::string_view contact, std::string_view serviceId, std::string_view version,
                  std::string_view servcaps) {
    // Ids that differ keep a list from compressing better than a real one.
    const std::string id = std::to_string(std::hash<std::string>()(join({contact, serviceId})) % kTupleIds);
    std::string text = join({"  <tuple id=\"t", id, "\">\n"});
    text += "    <status><basic>open</basic></status>\n";
    text += "    <op:service-description>\n";
    text += join({"      <op:service-id>", serviceId, "</op:service-id>\n"});
    text += join({"      <op:version>", version, "</op:version>\n"});
    text += "      <op:description>RCS service</op:description>\n";
    text += "    </op:service-description>\n";
    if (!servcaps.empty()) {
        text += join({"    <caps:servcaps>", servcaps, "</caps:servcaps>\n"});
    }
    text += join({"    <contact>", contact, "</contact>\n"});
    text += "    <timestamp>2024-05-01T12:00:00Z</timestamp>\n";
    return text + "  </tuple>\n";
}

std::string pidf(std::string_view entity, std::string_view tuples) {
    constexpr std::string_view kNamespaces =
        "xmlns=\"urn:ietf:params:xml:ns:pidf\" xmlns:op=\"urn:oma:xml:prs:pidf:oma-pres\" "
        "xmlns:caps=\"urn:ietf:params:xml:ns:pidf:caps\"";
    return join({kDeclaration, "<presence ", kNamespaces, " entity=\"", entity, "\">\n", tuples, "</presence>"});
}

std::string resource(std::string_view uri, std::string_view cid) {
    return join({"  <resource uri=\"", uri, R"("><instance id="1" state="active" cid=")", cid, "\"/></resource>\n"});
}

std::string rlmi(std::string_view resources) {
    return join({kDeclaration, R"(<list xmlns="urn:ietf:params:xml:ns:rlmi" uri=")", kListUri,
                 "\" version=\"1\" fullState=\"true\">\n  <name>Friends</name>\n", resources, "</list>"});
}

std::string contactUri(size_t index) {
    return "tel:+" + std::to_string(kFirstNumber + index);
}

std::string contactPidf(std::string_view uri) {
    using namespace uce::service;
    constexpr std::string_view kVideoCall =
        "<caps:audio>true</caps:audio><caps:video>true</caps:video>"
        "<caps:duplex><caps:supported><caps:full/></caps:supported></caps:duplex>";
    return pidf(uri, join({tuple(uri, kMmtel, kVersion1, kVideoCall), tuple(uri, kChatSession, kVersion2),
                           tuple(uri, kFileOverHttp, kVersion1), tuple(uri, kGeoPush, kVersion1),
                           tuple(uri, kRcseDp, kVersion1), tuple(uri, kChatbot, kVersion2)}));
}

Part rlmiPart(std::string document) {
    return {join({"Content-Type: ", kRlmiType, "\r\n"}), std::move(document)};
}

Part pidfPart(std::string_view contentId, std::string document) {
    return {join({"Content-Type: ", kPidfType, "\r\nContent-ID: <", contentId, ">\r\n"}), std::move(document)};
}

std::vector<Part> listParts(const std::vector<std::string>& uris) {
    std::vector<Part> parts(1);
    std::string resources;
    for (const std::string& uri : uris) {
        const std::string cid = "part" + std::to_string(parts.size()) + "@example.com";
        resources += resource(uri, cid);
        parts.push_back(pidfPart(cid, contactPidf(uri)));
    }
    parts.front() = rlmiPart(rlmi(resources));
    return parts;
}

std::vector<Part> listParts(size_t contacts) {
    std::vector<std::string> uris;
    for (size_t i = 0; i < contacts; ++i) {
        uris.push_back(contactUri(i));
    }
    return listParts(uris);
}

std::string multipart(const std::vector<Part>& parts) {
    std::string body;
    for (const Part& part : parts) {
        body += join({"--next\r\n", part.headers, "\r\n", part.body, "\r\n"});
    }
    return body + "--next--\r\n";
}

std::string gzip(std::string_view text) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        std::abort();
    }
    std::string bytes(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<const Bytef*>(text.data());
    stream.avail_in = text.size();
    stream.next_out = reinterpret_cast<Bytef*>(bytes.data());
    stream.avail_out = bytes.size();
    deflate(&stream, Z_FINISH);
    bytes.resize(std::max<size_t>(stream.total_out, text.size() / kMaxInflationRatio + 1));
    deflateEnd(&stream);
    return bytes;
}

UCE_IND_NOTIFYMSGRECEIVED plainNotify(std::string_view contentType, std::string_view body) {
    if (body.size() > UINT16_MAX) {
        std::fprintf(stderr, "A NOTIFY cannot carry %zu bytes.\n", body.size());
        std::abort();
    }
    return {.bodyLength = static_cast<uint16_t>(body.size()),
            .body = {body.begin(), body.end()},
            .contentType = std::string(contentType),
            .subscriptionState = "active;expires=3600"};
}

UCE_IND_NOTIFYMSGRECEIVED gzipNotify(std::string_view contentType, std::string_view text) {
    UCE_IND_NOTIFYMSGRECEIVED notify = plainNotify(contentType, gzip(text));
    notify.isGzip = 1;
    return notify;
}

namespace {

// As many copies of `piece` as fill `room` bytes.
std::string repeated(std::string_view piece, size_t room) {
    std::string text;
    text.reserve(room);
    while (text.size() + piece.size() <= room) {
        text += piece;
    }
    return text;
}

// The most text that a gzipped NOTIFY can carry.
constexpr size_t kMostInflated = (UINT16_MAX - 1) * kMaxInflationRatio;
// The most of a document that one part can carry.
constexpr size_t kMostPart = UINT16_MAX - 100;
constexpr std::string_view kTupleWithServcaps = "<tuple><servcaps/></tuple>";

std::string bareDocument(std::string_view root, std::string_view content) {
    return join({"<", root, ">", content, "</", root.substr(0, root.find(' ')), ">"});
}

std::string pidfFilledWith(std::string_view piece, size_t room) {
    constexpr std::string_view kRoot = "presence entity=\"sip:a@b\"";
    return bareDocument(kRoot, repeated(piece, room - kRoot.size() - 16));
}

// A list of `parts` documents full of tuples, of which the RLMI names `named`.
std::string listOfTuples(size_t named) {
    std::vector<Part> parts(1);
    std::string resources;
    std::string body;
    const std::string document = pidfFilledWith(kTupleWithServcaps, kMostPart);
    while (body.size() + document.size() + 200 * parts.size() < kMostInflated) {
        const std::string number = std::to_string(parts.size());
        const std::string cid = join({"p", number});
        if (parts.size() <= named) {
            resources += resource(contactUri(parts.size()), cid);
        }
        parts.push_back(pidfPart(cid, document));
        body += document;
    }
    parts.front() = rlmiPart(rlmi(resources));
    return multipart(parts);
}

// Parts of a few bytes each, which no resource names.
std::string listOfTinyParts() {
    std::string body = multipart({rlmiPart(rlmi(resource(contactUri(0), "named")))});
    body.resize(body.size() - std::string_view("--next--\r\n").size());
    const std::string part = join({"--next\r\n", "Content-ID: <x>\r\n\r\n<a/>\r\n"});
    return repeated(part, kMostInflated - body.size() - 20).insert(0, body) + "--next--\r\n";
}

// Parts whose headers fill more than a part's room, which the RLMI names.
std::string listOfPartsWithManyHeaders() {
    const std::string headers = repeated("A:x\r\n", kMostPart);
    std::vector<Part> parts(1);
    std::string resources;
    for (size_t size = 0; size + headers.size() < kMostInflated - kMostPart; size += headers.size() + 60) {
        const std::string cid = join({"p", std::to_string(parts.size())});
        resources += resource(contactUri(parts.size()), cid);
        parts.push_back({join({"Content-ID: <", cid, ">\r\n", headers}), "<presence entity='sip:a@b'/>"});
    }
    parts.front() = rlmiPart(rlmi(resources));
    return multipart(parts);
}

// As many named parts of a few thousand unknown elements each as the RLMI can name.
std::string listOfSmallDocumentsOfUnknownElements() {
    const std::string document = pidfFilledWith("<a/>", 4000);
    std::vector<Part> parts(1);
    std::string resources;
    while (resources.size() < kMostPart - 200) {
        const std::string cid = join({"p", std::to_string(parts.size())});
        resources += resource(contactUri(parts.size()), cid);
        parts.push_back(pidfPart(cid, document));
    }
    parts.front() = rlmiPart(rlmi(resources));
    return multipart(parts);
}

}  // namespace

UCE_IND_NOTIFYMSGRECEIVED largestPidfNotify(std::string_view piece) {
    return gzipNotify(kPidfType, pidfFilledWith(piece, kMostInflated));
}

namespace {

struct HostileShape {
    const char* name;
    UCE_IND_NOTIFYMSGRECEIVED (*make)();
};

const HostileShape kHostileShapes[] = {
    {"empty unknown elements", [] { return largestPidfNotify("<a/>"); }},
    {"unknown elements in a tuple",
     [] {
         return gzipNotify(
             kPidfType, pidfFilledWith("<tuple>" + repeated("<a/>", kMostInflated - 100) + "</tuple>", kMostInflated));
     }},
    {"unknown elements with text", [] { return largestPidfNotify("<a>x</a>"); }},
    {"unknown attributes", [] { return largestPidfNotify("<a b='' c=''/>"); }},
    {"empty tuples", [] { return largestPidfNotify("<tuple/>"); }},
    {"notes", [] { return largestPidfNotify("<note/>"); }},
    {"refused tuples", [] { return largestPidfNotify("<tuple><service-description/></tuple>"); }},
    {"tuples with servcaps", [] { return largestPidfNotify(kTupleWithServcaps); }},
    {"unknown list elements",
     [] { return gzipNotify(kRlmiType, bareDocument("list uri='sip:l@b'", repeated("<a/>", kMostPart))); }},
    {"a list of unnamed parts full of tuples", [] { return gzipNotify(kListType, listOfTuples(1)); }},
    {"a list of named parts full of tuples", [] { return gzipNotify(kListType, listOfTuples(SIZE_MAX)); }},
    {"a list of tiny unnamed parts", [] { return gzipNotify(kListType, listOfTinyParts()); }},
    {"parts of many headers", [] { return gzipNotify(kListType, listOfPartsWithManyHeaders()); }},
    {"small documents of unknown elements",
     [] { return gzipNotify(kListType, listOfSmallDocumentsOfUnknownElements()); }},
    {"servcaps of many leaves",
     [] {
         return gzipNotify(kPidfType, pidfFilledWith("<tuple><servcaps>" + repeated("<audio/>", kMostInflated - 100) +
                                                         "</servcaps></tuple>",
                                                     kMostInflated));
     }},
};

}  // namespace

std::vector<Hostile> hostileNotifies() {
    std::vector<Hostile> shapes;
    for (const auto& [name, make] : kHostileShapes) {
        shapes.push_back({name, make()});
    }
    return shapes;
}

std::vector<std::string> hostileNames() {
    std::vector<std::string> names;
    for (const HostileShape& shape : kHostileShapes) {
        names.emplace_back(shape.name);
    }
    return names;
}

UCE_IND_NOTIFYMSGRECEIVED hostileNotify(std::string_view name) {
    for (const auto& [shapeName, make] : kHostileShapes) {
        if (name == shapeName) {
            return make();
        }
    }
    std::fprintf(stderr, "No hostile NOTIFY is named %.*s.\n", static_cast<int>(name.size()), name.data());
    std::abort();
}

uint16_t answerCode(const RcsIpcMessage& request) {
    constexpr size_t kOffset = sizeof(uint32_t);  // behind the transaction id
    const std::vector<unsigned char>& bytes = request.getBufferData();
    if (request.getClientCmdId() != ClientCmdId::kNotifyAnswer || bytes.size() != kOffset + sizeof(uint16_t)) {
        return 0;
    }
    return bytes[kOffset] | bytes[kOffset + 1] << CHAR_BIT;
}

}  // namespace sample
