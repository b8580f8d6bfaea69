/*
 * Builds the multipart body of a benchmark list and wraps it as a NOTIFY, gzipped or plain. Only
 * the shape of one tuple a contact is assembled here; every other tuple count gets the sample's
 * standard parts.
 */
#include "bench/ListShapes.h"

#include <vector>

#include "host/SampleNotify.h"
#include "uce/ServiceNames.h"

std::string listBody(size_t contacts, const ListShape& shape) {
    if (shape.tuples != 1) {
        return sample::multipart(sample::listParts(contacts));
    }
    // Keeps the first place for the root, which can only be written once all resources are known;
    // the first contact's part is thus "part1".
    std::vector<sample::Part> parts(1);
    std::string resources;
    for (size_t i = 0; i < contacts; ++i) {
        const std::string uri = sample::contactUri(i);
        const std::string cid = "part" + std::to_string(parts.size()) + "@example.com";
        resources += sample::resource(uri, cid);
        parts.push_back(sample::pidfPart(
            cid, sample::pidf(uri, sample::tuple(uri, uce::service::kChatSession, uce::service::kVersion2))));
    }
    parts.front() = sample::rlmiPart(sample::rlmi(resources));
    return sample::multipart(parts);
}

UCE_IND_NOTIFYMSGRECEIVED listNotify(const std::string& body, const ListShape& shape) {
    return shape.gzipped ? sample::gzipNotify(sample::kListType, body) : sample::plainNotify(sample::kListType, body);
}
