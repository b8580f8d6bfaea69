// The module's entry point, and the object through which the host daemon drives it.
#pragma once

#include "daemon/ImsMain.h"
#include "imsframework/DaemonBaseImpl.h"

class ImsOptionsManager;
class ImsPresenceManager;
class ImsSessionServiceFactory;
class ImsSipTransportManager;
class RcsIpcReqHandler;
class RcsProxy;
class UceServiceImpl;

// Returns a new `rcsMain`, which the host owns.
extern "C" IImsService* initRcsService();

// There is no stop: once started, the object and everything that it creates live as long as the process.
class rcsMain final : public IImsService {
public:
    // On the host's thread, once each and in this order. `host` is the daemon's `ImsMain`.
    void initialize(IImsService* host) override;
    // Starts the RCS main thread and returns before any service exists.
    void startService() override;

    // The RCS main thread: builds and publishes the services, then runs their event loop.
    [[noreturn]] static void runThread(void* arg);
    [[noreturn]] void run();

private:
    void createSlotManagers();

    ImsMain* mHost = nullptr;
    UceServiceImpl* mUceService = nullptr;
    ImsOptionsManager* mOptionsManager = nullptr;
    ImsPresenceManager* mPresenceManager = nullptr;
    ImsSipTransportManager* mSipTransportManager = nullptr;
    ImsSessionServiceFactory* mSessionServiceFactory = nullptr;
    bool mSingleReg = false;
    RcsIpcReqHandler* mRequestHandler = nullptr;
    RcsProxy* mProxy = nullptr;
    DaemonBaseImpl mLoop;
};
