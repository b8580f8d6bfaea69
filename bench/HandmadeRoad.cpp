#define ZLIB_CONST
#include "bench/HandmadeRoad.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "uce/PresenceTupleWrapper.h"

using uceaidlservice::PresResInfo;
using uceaidlservice::PresRlmiInfo;
using uceaidlservice::PresSubscriptionState;

namespace {

std::string inflateBody(const UCE_IND_NOTIFYMSGRECEIVED& notify) {
    std::string text(notify.bodyLength * 4, '\0');
    z_stream stream{};
    inflateInit2(&stream, 16 + MAX_WBITS);
    stream.next_in = notify.body.data();
    stream.avail_in = notify.bodyLength;
    int status = Z_OK;
    while (status == Z_OK) {
        text.resize(std::max(text.size(), stream.total_out * 2));
        stream.next_out = reinterpret_cast<Bytef*>(text.data() + stream.total_out);
        stream.avail_out = text.size() - stream.total_out;
        status = inflate(&stream, Z_NO_FLUSH);
    }
    text.resize(stream.total_out);
    inflateEnd(&stream);
    return text;
}

// The text after `key` up to the first of `ends`.
std::string_view valueAfter(std::string_view text, std::string_view key, std::string_view ends) {
    const size_t at = text.find(key);
    if (at == std::string_view::npos) {
        return {};
    }
    text.remove_prefix(at + key.size());
    return text.substr(0, text.find_first_of(ends));
}

// The first child of that name, whatever its prefix.
pugi::xml_node child(pugi::xml_node parent, std::string_view name) {
    for (pugi::xml_node node : parent.children()) {
        const std::string_view full = node.name();
        const size_t colon = full.find(':');
        if ((colon == std::string_view::npos ? full : full.substr(colon + 1)) == name) {
            return node;
        }
    }
    return {};
}

PresSubscriptionState stateNamed(std::string_view name) {
    const std::string_view names[] = {"active", "pending", "terminated"};
    const auto* found = std::find(std::begin(names), std::end(names), name);
    return static_cast<PresSubscriptionState>(found - std::begin(names));
}

struct Document {
    std::string entity;
    std::vector<uceaidlservice::PresTupleInfo> tuples;
};

Document readPidf(char* text, size_t size) {
    pugi::xml_document tree;
    tree.load_buffer_inplace(text, size);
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

}  // namespace

void deliverByHand(const UCE_IND_NOTIFYMSGRECEIVED& notify, int32_t requestId,
                   uceaidlservice::IPresenceListener& listener) {
    std::string body = inflateBody(notify);
    const std::string delimiter = "--" + std::string(valueAfter(notify.contentType, "boundary=\"", "\""));
    std::vector<std::pair<std::string_view, std::string_view>> parts;  // Content-ID and body
    for (size_t at = body.find(delimiter); body.compare(at + delimiter.size(), 2, "--") != 0;) {
        const size_t headers = at + delimiter.size() + 2;
        const size_t content = body.find("\r\n\r\n", headers) + 4;
        at = body.find("\r\n" + delimiter, content);
        parts.emplace_back(valueAfter({body.data() + headers, content - headers}, "Content-ID: <", ">"),
                           std::string_view(body.data() + content, at - content));
        at += 2;
    }
    std::unordered_map<std::string_view, Document> documents;
    for (size_t i = 1; i < parts.size(); ++i) {
        documents.emplace(parts[i].first, readPidf(const_cast<char*>(parts[i].second.data()), parts[i].second.size()));
    }

    pugi::xml_document rlmi;
    rlmi.load_buffer_inplace(const_cast<char*>(parts[0].second.data()), parts[0].second.size());
    const pugi::xml_node list = rlmi.child("list");
    const PresRlmiInfo info{
        .uri = list.attribute("uri").value(),
        .version = list.attribute("version").as_int(),
        .fullState = list.attribute("fullState").as_bool(),
        .name = list.child("name").text().get(),
        .requestId = requestId,
        .subscriptionState = stateNamed(valueAfter(notify.subscriptionState, "", ";")),
        .expires = std::atoi(std::string(valueAfter(notify.subscriptionState, "expires=", ";")).c_str()),
        .terminatedReason = std::string(valueAfter(notify.subscriptionState, "reason=", ""))};
    std::vector<PresResInfo> batch;
    for (pugi::xml_node resource : list.children("resource")) {
        const pugi::xml_node instance = resource.child("instance");
        PresResInfo& entry =
            batch.emplace_back(PresResInfo{.resourceUri = resource.attribute("uri").value(),
                                           .name = resource.child("name").text().get(),
                                           .instanceState = stateNamed(instance.attribute("state").value()),
                                           .instanceId = instance.attribute("id").value(),
                                           .reason = instance.attribute("reason").value()});
        if (const auto found = documents.find(instance.attribute("cid").value()); found != documents.end()) {
            entry.presentityUri = found->second.entity;
            entry.tuples = found->second.tuples;
        }
        if (batch.size() == 100) {
            listener.onListContactCapInfoReceived(info, batch);
            batch.clear();
        }
    }
    if (!batch.empty()) {
        listener.onListContactCapInfoReceived(info, batch);
    }
}
