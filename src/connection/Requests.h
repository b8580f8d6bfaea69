// Posting the requests of the connection family. Any thread may call.
#pragma once

#include <functional>
#include <memory>

#include "modem/RcsIpcRequest.h"
#include "modem/RcsProxy.h"

namespace connection {

// Posts a new request, which `encoder` fills from `args`:
//     postRequest(proxy, &RcsIpcRequest::TriggerRegistration, userData, instance);
template <typename Encoder, typename... Args>
void postRequest(RcsProxy& proxy, Encoder encoder, const Args&... args) {
    auto request = std::make_unique<RcsIpcRequest>();
    std::invoke(encoder, *request, args...);
    proxy.postIpcMessage(request.release());
}

// `encoder` for the commands that the modem library wants addressed to their instance before they are encoded.
template <typename Encoder>
auto addressedTo(eInstanceID2 instance, Encoder encoder) {
    return [=](RcsIpcRequest& request, const auto&... args) {
        request.setInstanceId(static_cast<uint16_t>(instance));
        std::invoke(encoder, request, args...);
    };
}

}  // namespace connection
