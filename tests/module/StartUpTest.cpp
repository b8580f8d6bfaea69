#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include "aidl/uceaidlservice/Root.h"
#include "binder/BinderControl.h"
#include "diag/DiagControl.h"
#include "host/HostDaemon.h"
#include "rcsMain.h"
#include "support/FreshProcess.h"
#include "support/LogCapture.h"

namespace {

std::string libraryThatDefines(const char* symbol) {
    Dl_info info{};
    return dladdr(dlsym(RTLD_DEFAULT, symbol), &info) != 0 ? info.dli_fname : "";
}

TEST(Module, ExportsItsPlainNamesAndHoldsNoPlatformCode) {
    for (const char* symbol : {"initRcsService", "DeCompressGzipData", "initSipMultipartMessageBodyUtilityObj"}) {
        EXPECT_TRUE(libraryThatDefines(symbol).ends_with("/librcsservice.so")) << symbol;
    }
    for (const char* symbol : {"property_get", "msg_sprintf"}) {
        EXPECT_TRUE(libraryThatDefines(symbol).ends_with("/librcsplatform.so")) << symbol;
    }
}

TEST(Module, LeavesTheFactoryAloneWithSeparateRegistrations) {
    runInFreshProcess([] {
        LogCapture log;
        ASSERT_NE(HostDaemon::start(false), nullptr);
        EXPECT_TRUE(binder::threadPool().started);
        EXPECT_TRUE(log.contains("rcsmain:Run start"));
        EXPECT_EQ(ImsCreatableImpl::mImsFactoryImpl, nullptr);
        EXPECT_NE(binder::findService<uceaidlservice::IUceService>(), nullptr);
    });
}

TEST(Module, StartsUpInOrderWithASingleRegistration) {
    runInFreshProcess([] {
        LogCapture log;
        ASSERT_NE(HostDaemon::start(true), nullptr);
        const std::vector<std::string> lines = log.lines();
        auto next = lines.begin();
        for (const char* text : {"RCS SERVICE START", "UCEAIDL service got", "IMSCMAIDL service got",
                                 "api:createRcsSipTransportService", "api:createConnectionService",
                                 "api:createOptionsService", "api:createPresenceService", "rcsmain:Run start"}) {
            next = std::find_if(next, lines.end(), [&](const auto& line) { return line.find(text) != line.npos; });
            ASSERT_NE(next, lines.end()) << text;
        }
    });
}

TEST(Module, StartsUpAlthoughARootServiceCannotBePublished) {
    runInFreshProcess([] {
        LogCapture log;
        binder::failNextRegistration(std::string(uceaidlservice::IUceService::descriptor) + "/default");
        ASSERT_NE(HostDaemon::start(false), nullptr);
        EXPECT_FALSE(log.contains("UCEAIDL service got registered succesfully"));
        EXPECT_TRUE(log.contains("IMSCMAIDL service got registered succesfully"));
    });
}

TEST(Module, SaysSoWhenItsMainThreadCannotStart) {
    runInFreshProcess([] {
        LogCapture log;
        diag::Record lastRecord;
        diag::setSink([&](const diag::Record& record) { lastRecord = record; });
        pthread_attr_t impossible;
        pthread_attr_init(&impossible);
        pthread_attr_setstacksize(&impossible, size_t{1} << 50);  // more than the address space
        ASSERT_EQ(pthread_setattr_default_np(&impossible), 0);

        ImsMain host(false, nullptr);
        IImsService* module = initRcsService();
        module->initialize(&host);
        module->startService();
        diag::setSink(nullptr);
        EXPECT_TRUE(log.contains("unable to start the rcs main thread"));
        EXPECT_EQ(lastRecord.mask, 4U);
        EXPECT_FALSE(log.contains("rcs from thread"));
        delete module;
    });
}

}  // namespace
