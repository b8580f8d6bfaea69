// What an IMS daemon does with the module: sets up the factory, then loads, initialises and starts the module.
#pragma once

#include <memory>

#include "daemon/ImsMain.h"
#include "imsfactory/src/ImsFactoryImpl.h"
#include "modem/ModemControl.h"

// A started module never stops, so a process has one daemon and never destroys it.
class HostDaemon {
public:
    // Returns once the module's loop runs, or null when its entry point is missing. The log buffer is set up before.
    static HostDaemon* start(bool singleReg);

    ModemControl& modem() { return mModem; }

    // Returns once the module's main thread has handled every event posted so far.
    void waitForMainLoop();

private:
    explicit HostDaemon(bool singleReg);

    ModemControl mModem;
    const std::shared_ptr<ImsFactoryImpl> mFactory;
    ImsMain mMain;
    IImsService* mModule = nullptr;
};
