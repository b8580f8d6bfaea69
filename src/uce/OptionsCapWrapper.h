#pragma once

#include <string>
#include <utility>

#include "modem/CapabilityMessages.h"
#include "uce/CapabilityWrapper.h"
#include "uce/ModemRecords.h"

// What one side of an OPTIONS exchange can do. A value: one thread at a time uses it.
class OptionsCapWrapper {
public:
    OptionsCapWrapper() = default;
    OptionsCapWrapper(std::string sdpText, const CapabilityWrapper& caps)
        : sdp(std::move(sdpText)), capabilities(caps) {}
    explicit OptionsCapWrapper(const PeerCapabilities& peer)
        : sdp(peer.sdp), capabilities(uce::unpackCapabilities(peer.capabilityMask, peer.extensions)) {
        capabilities.botVersion(peer.botVersion.c_str());
    }

    OptionsCapWrapper(const OptionsCapWrapper&) = default;
    OptionsCapWrapper& operator=(const OptionsCapWrapper&) = default;
    virtual ~OptionsCapWrapper() = default;

    std::string sdp;
    CapabilityWrapper capabilities;
};
