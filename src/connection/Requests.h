// Posting the requests of the connection family. Any thread may call.
#pragma once

#include <climits>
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

// The services of a slot all hear the answer to a request that one of them sent, and an answer carries its request's
// `userData`. A requester number rides above a 32-bit value in it, so that an answer is taken by its requester alone:
// each service that sends requests whose answers go to its own client has one, above the client's value, which the
// client gets back from the low half; and each request whose answer names a connection's local handle has its own,
// above the handle (`Request`).
using Requester = uint32_t;

// What an answer to no request of ours carries.
inline constexpr Requester kNoRequester = 0;

// A number that no other requester in the process has had lately; never kNoRequester.
Requester newRequester();

// Where the requester number begins. The number needs a `userData` of 64 bits.
inline constexpr int kRequesterShift = 32;
static_assert(sizeof(void*) * CHAR_BIT >= kRequesterShift + sizeof(Requester) * CHAR_BIT,
              "a request's userData holds a requester number above a 32-bit value");

inline void* requestUserData(Requester requester, int32_t lowValue) {
    return toUserData(static_cast<int64_t>(uint64_t{requester} << kRequesterShift | static_cast<uint32_t>(lowValue)));
}

inline Requester requesterOf(const void* userData) {
    return static_cast<Requester>(static_cast<uint64_t>(fromUserData(userData)) >> kRequesterShift);
}

// A request whose answer names a connection's local handle: the command of its answer, and its own number. A handle
// is given again once it is free, a number not lately, so an answer that carries both answers this request alone.
struct Request {
    ClientCmdId command = ClientCmdId::kNone;
    Requester number = kNoRequester;
    bool operator==(const Request&) const = default;
};

// The `userData` of such a request: the handle, whose 24 bits fit the low half, and the request's number above it.
inline void* handleUserData(uint64_t handle, Requester number) {
    return requestUserData(number, static_cast<int32_t>(handle));
}

// The local handle that an answer's `userData` names.
inline uint64_t handleOf(const void* userData) {
    return static_cast<uint32_t>(fromUserData(userData));
}

// The request that an answer of `command` answers.
inline Request answeredRequest(ClientCmdId command, const void* userData) {
    return {command, requesterOf(userData)};
}

}  // namespace connection
