/*
 * Turns the record of one list NOTIFY into batched listener calls, with the documents either
 * parsed into tuples or passed on as text. Both entry points get a private buffer from bodyOf, cut
 * it with split, index the parts after the root by Content-ID, and parse the root as the resource
 * list. inBatches then walks that list and has a lambda build each entry, joined to its document
 * by the instance's cid. Parts and map keys are views into the one buffer, so it has to outlive
 * them, and parsing a part overwrites its text there.
 */
#define ZLIB_CONST
#include "bench/HandmadeRoad.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "uce/PresenceTupleWrapper.h"

using uceaidlservice::PresResInfo;
using uceaidlservice::PresRlmiInfo;
using uceaidlservice::PresSubscriptionState;

namespace {

// A list of 250 resources goes out as batches of 100, 100 and 50.
constexpr size_t kBatchSize = 100;
constexpr size_t kMaxInflationRatio = 60;  // the module's ceiling

// A body as text that pugixml may parse in place.
struct Body {
    // The text has no terminator after it, so readers must go by `size`. Moving a Body leaves the
    // heap block where it is, so views into it survive the move.
    std::unique_ptr<char[]> bytes;
    size_t size = 0;

    std::string_view text() const { return {bytes.get(), size}; }
};

// Inflated into one buffer of the size that the gzip trailer gives (RFC 1952: its last four bytes, little-endian),
// within the module's ceiling.
Body bodyOf(const UCE_IND_NOTIFYMSGRECEIVED& notify) {
    const unsigned char* in = notify.body.data();
    const size_t length = notify.bodyLength;
    if (notify.isGzip == 0) {
        // Copied even when it is not gzipped, because the parse writes into its text and the
        // record is const.
        Body body{std::make_unique_for_overwrite<char[]>(length), length};
        std::memcpy(body.bytes.get(), in, length);
        return body;
    }
    const unsigned char* trailer = in + length - 4;
    // Trailer bytes 00 00 01 00 give 65,536. The last byte is widened before its shift, since a
    // value of 0x80 or more shifted by 24 would not fit a signed int.
    const size_t size = trailer[0] | trailer[1] << 8U | trailer[2] << 16U | size_t{trailer[3]} << 24U;
    // A body of 1,000 bytes whose trailer claims 100,000 gets 60,000, so a false trailer cannot
    // ask for more than the ceiling. The size stays 0 until zlib has said how much it wrote.
    Body body{std::make_unique_for_overwrite<char[]>(std::min(size, kMaxInflationRatio * length)), 0};
    z_stream stream{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
    // format.
    inflateInit2(&stream, 16 + MAX_WBITS);
    // ZLIB_CONST, defined before zlib.h is included, makes next_in a pointer to const, so the
    // record's bytes need no cast.
    stream.next_in = in;
    stream.avail_in = length;
    stream.next_out = reinterpret_cast<Bytef*>(body.bytes.get());
    stream.avail_out = std::min(size, kMaxInflationRatio * length);
    // One call is enough because the whole output goes into a single buffer; inflate stops when
    // that is full.
    inflate(&stream, Z_FINISH);
    body.size = stream.total_out;
    inflateEnd(&stream);
    return body;
}

// The text after `key` up to the first of `ends`.
std::string_view valueAfter(std::string_view text, std::string_view key, std::string_view ends) {
    // From "active;expires=3600", the key "expires=" with the end ";" gives "3600": where no end
    // follows, the rest of the text is taken. A key that is not found gives an empty view.
    const size_t at = text.find(key);
    if (at == std::string_view::npos) {
        return {};
    }
    text.remove_prefix(at + key.size());
    return text.substr(0, text.find_first_of(ends));
}

// Both views point into the Body's buffer. The Content-ID lies in the part's headers, outside the
// range that is parsed in place, so it stays intact as a map key.
struct Part {
    std::string_view contentId;
    std::string_view body;
};

// The parts of `body`, the root first, in place.
std::vector<Part> split(std::string_view body, std::string_view contentType) {
    const std::string delimiter = "--" + std::string(valueAfter(contentType, "boundary=\"", "\""));
    // Later delimiters are searched for with the line end before them, so the same characters in
    // the middle of a line do not end a part.
    const std::string closing = "\r\n" + delimiter;
    std::vector<Part> parts;
    // At the top of each round `at` stands on the dashes of a delimiter. The last delimiter is
    // followed by two more dashes, which ends the loop.
    for (size_t at = body.find(delimiter); body.compare(at + delimiter.size(), 2, "--") != 0;) {
        // The 2 skips the line end after the delimiter; the 4 on the next line skips the blank
        // line that closes the headers.
        const size_t headers = at + delimiter.size() + 2;
        const size_t content = body.find("\r\n\r\n", headers) + 4;
        // A line end found at 500 puts `at` on 502: the part's body ends there, and the next round
        // starts on the delimiter itself.
        at = body.find(closing, content) + 2;  // the line end before a delimiter is the body's, as ours has it
        parts.push_back({valueAfter({body.data() + headers, content - headers}, "Content-ID: <", ">"),
                         std::string_view(body.data() + content, at - content)});
    }
    return parts;
}

// The cast is sound only because both callers' texts lie in writable memory, the Body's buffer or
// a scratch string. The tree keeps pointing into the text, which must therefore outlive it and
// cannot be parsed a second time.
bool parseInPlace(pugi::xml_document& tree, std::string_view text) {
    return tree.load_buffer_inplace(const_cast<char*>(text.data()), text.size());
}

// The first child of that name, whatever its prefix.
pugi::xml_node child(pugi::xml_node parent, std::string_view name) {
    // Both "op:version" and "version" match "version". With no match the result is an empty node,
    // whose text reads as empty or false, so callers chain on it without a check.
    for (pugi::xml_node node : parent.children()) {
        const std::string_view full = node.name();
        const size_t colon = full.find(':');
        if ((colon == std::string_view::npos ? full : full.substr(colon + 1)) == name) {
            return node;
        }
    }
    return {};
}

// Casts the name's position: "active" is 0, "pending" 1, "terminated" 2 and anything else 3. State
// has to number its values in that order, with 3 for the unknown.
template <typename State>
State stateNamed(std::string_view name) {
    const std::string_view names[] = {"active", "pending", "terminated"};
    const auto* found = std::find(std::begin(names), std::end(names), name);
    return static_cast<State>(found - std::begin(names));
}

struct Document {
    std::string entity;
    std::vector<uceaidlservice::PresTupleInfo> tuples;
};

// A tuple that lacks an element still counts, with an empty string or false in its place. The tree
// ends with this function, so the entity is returned as a string of its own.
Document readPidf(std::string_view text) {
    pugi::xml_document tree;
    parseInPlace(tree, text);
    const pugi::xml_node presence = tree.child("presence");
    uce::TupleInfos tuples;
    for (pugi::xml_node tuple : presence.children("tuple")) {
        const pugi::xml_node description = child(tuple, "service-description");
        const pugi::xml_node caps = child(tuple, "servcaps");
        tuples.add({.service = {.id = child(description, "service-id").text().get(),
                                .version = child(description, "version").text().get(),
                                .audio = child(caps, "audio").text().as_bool(),
                                .video = child(caps, "video").text().as_bool()},
                    .contact = tuple.child("contact").text().get(),
                    .timestamp = tuple.child("timestamp").text().get()});
    }
    return {presence.attribute("entity").value(), std::move(tuples).take()};
}

// Calls `deliver` with each full batch of `entry(resource)` over the list's resources, and with the rest.
template <typename Entry, typename Make, typename Deliver>
void inBatches(pugi::xml_node list, Make entry, Deliver deliver) {
    // One vector serves all batches and is cleared after each delivery, so `deliver` must not keep
    // a reference to it.
    std::vector<Entry> batch;
    for (pugi::xml_node resource : list.children("resource")) {
        batch.push_back(entry(resource));
        if (batch.size() == kBatchSize) {
            deliver(batch);
            batch.clear();
        }
    }
    // An empty list therefore makes no call at all, and 200 resources make two calls without an
    // empty third.
    if (!batch.empty()) {
        deliver(batch);
    }
}

}  // namespace

void deliverByHand(const UCE_IND_NOTIFYMSGRECEIVED& notify, int32_t requestId,
                   uceaidlservice::IPresenceListener& listener) {
    // Declared first so that it is destroyed last: the parts, the map's keys and the list's tree
    // all point into it.
    const Body body = bodyOf(notify);
    const std::vector<Part> parts = split(body.text(), notify.contentType);
    std::unordered_map<std::string_view, Document> documents(parts.size());
    // Part 0 is the resource list, so documents start at 1. If two parts share a Content-ID,
    // emplace keeps the first.
    for (size_t i = 1; i < parts.size(); ++i) {
        documents.emplace(parts[i].contentId, readPidf(parts[i].body));
    }

    pugi::xml_document rlmi;
    parseInPlace(rlmi, parts[0].body);
    const pugi::xml_node list = rlmi.child("list");
    // Built once and passed with every batch. The expiry is copied into a string because atoi
    // needs a terminator, which a view lacks; without an "expires=" it becomes 0.
    const PresRlmiInfo info{
        .uri = list.attribute("uri").value(),
        .version = list.attribute("version").as_int(),
        .fullState = list.attribute("fullState").as_bool(),
        .name = list.child("name").text().get(),
        .requestId = requestId,
        .subscriptionState = stateNamed<PresSubscriptionState>(valueAfter(notify.subscriptionState, "", ";")),
        .expires = std::atoi(std::string(valueAfter(notify.subscriptionState, "expires=", ";")).c_str()),
        .terminatedReason = std::string(valueAfter(notify.subscriptionState, "reason=", ""))};
    // A resource whose cid matches no part is still delivered, without a presentity URI or tuples
    // from a document.
    const auto entry = [&](pugi::xml_node resource) {
        const pugi::xml_node instance = resource.child("instance");
        PresResInfo made{.resourceUri = resource.attribute("uri").value(),
                         .name = resource.child("name").text().get(),
                         .instanceState = stateNamed<PresSubscriptionState>(instance.attribute("state").value()),
                         .instanceId = instance.attribute("id").value(),
                         .reason = instance.attribute("reason").value()};
        // Each document is named once in these lists, so it moves.
        if (const auto found = documents.find(instance.attribute("cid").value()); found != documents.end()) {
            made.presentityUri = std::move(found->second.entity);
            made.tuples = std::move(found->second.tuples);
        }
        return made;
    };
    inBatches<PresResInfo>(list, entry, [&](const std::vector<PresResInfo>& batch) {
        listener.onListContactCapInfoReceived(info, batch);
    });
}

void deliverBySlotHand(const UCE_IND_NOTIFYMSGRECEIVED& notify, int64_t userData,
                       rcsuceaidlservice::IPresenceListener& listener) {
    using rcsuceaidlservice::SubscriptionInfo;
    using rcsuceaidlservice::SubscriptionState;
    const Body body = bodyOf(notify);
    const std::vector<Part> parts = split(body.text(), notify.contentType);
    // Holds the documents' text rather than parsed results, since the listener is given each one
    // whole.
    std::unordered_map<std::string_view, std::string_view> documents(parts.size());
    for (size_t i = 1; i < parts.size(); ++i) {
        documents.emplace(parts[i].contentId, parts[i].body);
    }

    pugi::xml_document rlmi;
    parseInPlace(rlmi, parts[0].body);
    const rcsuceaidlservice::SubscriptionStatus status{
        .state = stateNamed<SubscriptionState>(valueAfter(notify.subscriptionState, "", ";")),
        .terminationReason = std::string(valueAfter(notify.subscriptionState, "reason=", ""))};
    std::string scratch;  // a document's copy, which its parse takes apart
    const auto entry = [&](pugi::xml_node resource) {
        const pugi::xml_node instance = resource.child("instance");
        // The resource's own URI stands in until a document is found and parses; then the
        // document's entity replaces it.
        SubscriptionInfo made{.presentityUri = resource.attribute("uri").value(),
                              .status = {.state = stateNamed<SubscriptionState>(instance.attribute("state").value()),
                                         .terminationReason = instance.attribute("reason").value()}};
        if (const auto found = documents.find(instance.attribute("cid").value()); found != documents.end()) {
            made.pidf = found->second;
            // Parsing the part directly would spoil the text in the shared buffer. The string is
            // reused from one resource to the next, and the tree, declared in the inner block, is
            // gone before the next assign.
            scratch.assign(found->second);
            pugi::xml_document tree;
            if (parseInPlace(tree, scratch)) {
                made.presentityUri = tree.child("presence").attribute("entity").value();
            }
        }
        return made;
    };
    inBatches<SubscriptionInfo>(rlmi.child("list"), entry, [&](const std::vector<SubscriptionInfo>& batch) {
        listener.onSubscriptionInfoReceived(userData, status, batch, true);
    });
}
