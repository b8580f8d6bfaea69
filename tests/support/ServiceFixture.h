#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "binder/BinderControl.h"
#include "imsfactory/src/ImsFactoryImpl.h"
#include "modem/ModemControl.h"
#include "support/LogCapture.h"
#include "support/ManualLoop.h"

// What a service under test stands on: a modem with two SIMs, a loop that the test runs, and a factory with which
// creatables register. Members of a derived fixture go first, then the queued events, the creatables and the modem.
class ServiceFixture : public testing::Test {
protected:
    static constexpr const char* kIccId1 = "8901000000000000001";
    static constexpr const char* kIccId2 = "8901000000000000002";

    ServiceFixture() {
        modem.insertSim(1, kIccId1);
        modem.insertSim(2, kIccId2);
        factory->start(true);
        factory->updateModemRcmIpcVersion(ModemControl::kRcsIpcVersion);
        factory->updateModemUceVersion(ModemControl::kUceVersion);
        ImsCreatableImpl::mImsFactoryImpl = factory.get();
    }

    ~ServiceFixture() override {
        binder::waitForDeathNotices();
        binder::forgetServices();
        ImsCreatableImpl::mImsFactoryImpl = nullptr;
    }

    // Lets `client` die, and its notices and the events that they post run.
    void kill(ndk::ICInterface& client) {
        binder::kill(client);
        binder::waitForDeathNotices();
        loop.drain();
    }

    LogCapture log;
    ModemControl modem;
    std::shared_ptr<ImsFactoryImpl> factory = ImsFactoryImpl::getImsFacoryServiceInstance();
    ManualLoop loop;
};
