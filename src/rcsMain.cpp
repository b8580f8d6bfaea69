#include "rcsMain.h"

#include "binder/ServiceManager.h"
#include "imscm/ImsCmServiceImpl.h"
#include "imsfactory/src/ImsFactoryImpl.h"
#include "imsframework/DetachedThread.h"
#include "imsframework/ImsLog.h"
#include "imsframework/PublishService.h"
#include "modem/RcsProxy.h"
#include "optionsservice/ImsOptionsManager.h"
#include "presenceservice/ImsPresenceManager.h"
#include "sessionservice/ImsSessionServiceFactory.h"
#include "siptransportservice/ImsSipTransportManager.h"
#include "uce/UceServiceImpl.h"

IImsService* initRcsService() {
    IMS_LOG(kFlow, "initRcsService called");
    return new rcsMain;
}

void rcsMain::initialize(IImsService* host) {
    mHost = static_cast<ImsMain*>(host);
    mSingleReg = mHost->isImsRcsSingleRegSupported();
    ABinderProcess_startThreadPool();
}

void rcsMain::startService() {
    if (!startDetachedThread<runThread>(this)) {
        IMS_LOG(kError, "unable to start the rcs main thread");
        return;
    }
    IMS_LOG(kMilestone, "rcs from thread");
}

void rcsMain::runThread(void* arg) {
    static_cast<rcsMain*>(arg)->run();
}

void rcsMain::run() {
    IMS_LOG(kFlow, "########### RCS SERVICE START ##################");
    mLoop.initialize();
    mRequestHandler = new RcsIpcReqHandler(mHost, &mLoop);
    mProxy = RcsProxy::getInstance(&mLoop, *mRequestHandler);

    const auto uceService = ndk::SharedRefBase::make<UceServiceImpl>(&mLoop, *mProxy, mSingleReg);
    mUceService = uceService.get();
    const auto connectionManager = ndk::SharedRefBase::make<ImsCmServiceImpl>(&mLoop, *mProxy, mSingleReg);
    if (publishService(*uceService)) {
        IMS_LOG(kMilestone, "UCEAIDL service got registered succesfully");
    }
    if (publishService(*connectionManager)) {
        IMS_LOG(kMilestone, "IMSCMAIDL service got registered succesfully");
    }

    if (mSingleReg) {
        createSlotManagers();
    }
    IMS_LOG(kMilestone, "rcsmain:Run start");
    mLoop.run();
}

// Each manager registers itself with the factory, which owns it from then on.
void rcsMain::createSlotManagers() {
    ImsCreatableImpl::mImsFactoryImpl = mHost->getImsFactoryImpl();
    const auto untilAllAreBuilt = ImsCreatableImpl::mImsFactoryImpl->holdLookups();
    mSipTransportManager = new ImsSipTransportManager(&mLoop);
    mSessionServiceFactory = new ImsSessionServiceFactory(&mLoop);
    mOptionsManager = new ImsOptionsManager("createOptionsService", &mLoop, *mProxy);
    mPresenceManager = new ImsPresenceManager("createPresenceService", &mLoop, *mProxy);
}
