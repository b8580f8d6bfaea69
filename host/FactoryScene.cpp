#include "aidl/factoryaidlservice.h"
#include "binder/BinderControl.h"
#include "host/Scenes.h"

using factoryaidlservice::ResultStatus;

void playFactory(const Stage& stage, bool singleReg) {
    Transcript& transcript = stage.transcript;
    transcript.heading("The factory");
    const auto factory = binder::findService<factoryaidlservice::IImsFactory>();
    transcript.require(factory != nullptr, "IImsFactory to be published");

    constexpr int32_t kNoSuchSlot = 3;
    ResultStatus status{};
    std::shared_ptr<connectionaidlservice::IConnectionService> service;
    factory->createConnectionService(kNoSuchSlot, &status, &service);
    transcript.call("createConnectionService(slot 3) = " +
                    std::string(status == ResultStatus::kInvalidInput ? "invalid input" : "not supported"));
    transcript.require(status == (singleReg ? ResultStatus::kInvalidInput : ResultStatus::kNotSupported),
                       "the factory to refuse");
}
