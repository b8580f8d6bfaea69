/*
 * Formats diagnostics records and passes them to the process-wide sink once `Telvo_LSM_Init` has
 * opened the channel; nothing here closes it again.
 */
#include "diag/diag.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "Sink.h"
#include "diag/DiagControl.h"

namespace {

constexpr size_t kRecordTextSize = 1024;

std::atomic<bool> gChannelOpen = false;

}  // namespace

void diag::setSink(std::function<void(const Record&)> sink) {
    Sink<Record>::instance().set(std::move(sink));
}

bool Telvo_LSM_Init(void* /*parameters*/) {
    gChannelOpen = true;
    return true;
}

void msg_sprintf(const DiagMessage* message, ...) {
    if (!gChannelOpen) {
        return;
    }
    char text[kRecordTextSize];
    va_list args;
    va_start(args, message);
    // Text beyond 1023 characters is cut off, leaving room for the NUL.
    std::vsnprintf(text, sizeof text, message->format, args);
    va_end(args);
    Sink<diag::Record>::instance().write({message->line, message->subsystemId, message->mask, message->fileName, text});
}
