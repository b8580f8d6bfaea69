// Stand-in for the modem's diagnostics channel. Any thread may call.
#pragma once

#include <cstdint>

// The constant part of a diagnostics record. Its texts are only read during `msg_sprintf`.
struct DiagMessage {
    uint16_t line;
    uint16_t subsystemId;
    uint32_t mask;
    const char* format;
    const char* fileName;
};

extern "C" {

// Opens the channel; records sent before that are lost.
bool Telvo_LSM_Init(void* parameters);

// Sends one record; the further arguments are those of `message->format`.
void msg_sprintf(const DiagMessage* message, ...);
}
