// Posting the requests of the connection family. Any thread may call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "imsframework/ModemValues.h"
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

// The services of a slot all hear the answer to a request that one of them sent. Each service that sends requests
// whose answers go to its own client has a requester number, which rides above the client's 32-bit `userData`, so
// that the answer is taken by that service alone; the client gets its own value back from the low half.
using Requester = uint32_t;

// A number that no other requester in the process has had lately; never 0, which an answer to no request of ours
// carries.
Requester newRequester();

inline void* requestUserData(Requester requester, int32_t clientValue) {
    constexpr int kHalf = 32;
    return toUserData(static_cast<int64_t>(uint64_t{requester} << kHalf | static_cast<uint32_t>(clientValue)));
}

inline Requester requesterOf(const void* userData) {
    constexpr int kHalf = 32;
    return static_cast<Requester>(static_cast<uint64_t>(fromUserData(userData)) >> kHalf);
}

}  // namespace connection
