// A request to the modem: set its instance, call one encoder, post it.
//
// An encoder copies everything it is given, so the caller may release its buffers right after the call. Each
// family of commands has a header of its own with the records that its encoders take and the typed commands that
// they attach, and a source file with the encoders.
#pragma once

#include "modem/RcsIpcMessage.h"

class RcsIpcRequest final : public RcsIpcMessage {
public:
    // OPTIONS

    // Presence

    // Connections

private:
    void encode(ClientCmdId id, void* userData) {
        setClientCmdId(id);
        setUserData(userData);
    }

    template <typename Command>
    void encode(ClientCmdId id, void* userData, Command command) {
        encode(id, userData);
        attach(std::move(command));
    }
};
