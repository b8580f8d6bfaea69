// Stand-in for what the host IMS daemon offers to its modules.
#pragma once

class ImsFactoryImpl;
class LocalLogBuffer;

// How the daemon drives a module: `initialize`, then `startService`, once each.
class IImsService {
public:
    virtual ~IImsService() = default;
    virtual void initialize(IImsService* host) = 0;
    virtual void startService() = 0;
};

// The daemon as the modem library knows it.
class ImsServicesImpl : public IImsService {};

// The daemon itself: the object that a module's `initialize` is given. Any thread may call.
class ImsMain final : public ImsServicesImpl {
public:
    // `factory` is not owned and outlives the modules. It may be null outside single-registration mode.
    ImsMain(bool singleReg, ImsFactoryImpl* factory) : mSingleReg(singleReg), mFactory(factory) {}

    // The daemon has no host of its own.
    void initialize(IImsService* /*host*/) override {}
    void startService() override {}

    // Whether voice and RCS share one IMS registration.
    bool isImsRcsSingleRegSupported() const { return mSingleReg; }
    ImsFactoryImpl* getImsFactoryImpl() const { return mFactory; }

private:
    const bool mSingleReg;
    ImsFactoryImpl* const mFactory;
};

// The process's log buffer, which the daemon sets up before it calls into a module; never null from then on.
LocalLogBuffer* getLogBuffInst();
