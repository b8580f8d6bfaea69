/*
 * Holds the daemon's log buffer pointer in an atomic, null until the daemon sets it.
 */
#include "daemon/ImsMain.h"

#include <atomic>

#include "daemon/DaemonControl.h"

namespace {

std::atomic<LocalLogBuffer*> gLogBuffer = nullptr;

}  // namespace

LocalLogBuffer* getLogBuffInst() {
    return gLogBuffer;
}

void setLogBuffInst(LocalLogBuffer* buffer) {
    gLogBuffer = buffer;
}
