/*
 * Answers the create calls of the binder interface through one shared path. Each create method
 * describes itself in a Method, with a verdict on the modem's version where that matters; answer
 * hands it to create, which runs the checks and then asks the creatable registered under the
 * method's name for the service. The host calls start first and reports the modem versions after
 * it, since start clears them. The mode and the versions are atomics, while a mutex guards the
 * registry and a second one can hold lookups back.
 */
#include "imsfactory/src/ImsFactoryImpl.h"

#include <utility>

#include "binder/ServiceManager.h"
#include "imsframework/ImsLog.h"
#include "imsframework/PublishService.h"

using factoryaidlservice::ResultStatus;

namespace {

constexpr int32_t kVersionNotReported = 0;
constexpr int32_t kInvalidVersion = 1;
constexpr int32_t kFirstPresenceUceVersion = 7;
constexpr int32_t kFirstTransportIpcVersion = 6;

// Any version but 0 passes, even the 1 that requireAtLeast turns away as invalid input.
ResultStatus requireReported(int32_t version) {
    return version != kVersionNotReported ? ResultStatus::kSuccess : ResultStatus::kNotSupported;
}

// The invalid version is tested first, since it would otherwise pass for one that is merely too
// low. With a lowest of 7, version 0 gives kNotSupported, 1 gives kInvalidInput, 6 gives
// kNotSupported and 7 gives kSuccess.
ResultStatus requireAtLeast(int32_t lowest, int32_t version) {
    if (version == kInvalidVersion) {
        return ResultStatus::kInvalidInput;
    }
    return version >= lowest ? ResultStatus::kSuccess : ResultStatus::kNotSupported;
}

}  // namespace

// What sets one create method apart from the others.
struct ImsFactoryImpl::Method {
    // The registry key, which must match a registered name exactly: a creatable built from the
    // list entry "ConfigService" is found as "createConfigService".
    const char* apiName;
    // Worked out when the create method builds the struct, before create runs. A method that
    // leaves the default does not depend on a modem version.
    ResultStatus modemVerdict = ResultStatus::kSuccess;  // what the modem's versions allow
    const char* noListener = nullptr;                    // null for a method that takes none
    const char* trace;                                   // reads the slot, the mode and perhaps the UCE version
    const char* ipcVersionTrace = nullptr;               // reads the slot and the IPC version
    const char* invalidSlot;
    const char* notSupported;
    const char* success;
};

std::shared_ptr<ImsFactoryImpl> ImsFactoryImpl::getImsFacoryServiceInstance() {
    auto factory = ndk::SharedRefBase::make<ImsFactoryImpl>();
    IMS_LOG(kFlow, "ImsAidlFactoryImpl factory instance created successfully");
    return factory;
}

bool ImsFactoryImpl::start(bool singleReg) {
    ABinderProcess_setThreadPoolMaxThreadCount(1);
    ABinderProcess_startThreadPool();
    // Clients can call from here on, but before the first successful start the mode is still
    // false, so create refuses them. A failed publish returns with the mode and the versions
    // unchanged.
    if (!publishService(*this)) {
        IMS_LOG(kError, "ImsFactoryImpl start: failed to register imsaidlfactory service");
        return false;
    }
    // A version reported before this point is lost, so the updates have to follow start.
    modemIpcVersion = kVersionNotReported;
    modemUceVersion = kVersionNotReported;
    isImsSingleRegSupported = singleReg;
    IMS_LOG(kFlow, "ImsFactoryImpl start: isImsSingleRegSupported = :%d", singleReg);
    IMS_LOG(kFlow, "ImsFactoryImpl start: modemIpcVersion supported = :%d", kVersionNotReported);
    return true;
}

// The create methods load the version at each call, so a new value counts from the next call on
// and leaves services already handed out alone.
void ImsFactoryImpl::updateModemRcmIpcVersion(int version) {
    IMS_LOG(kFlow, "ImsFactoryImpl updateModemRcmIpcVersion = :%d", version);
    modemIpcVersion = version;
}

void ImsFactoryImpl::updateModemUceVersion(int version) {
    IMS_LOG(kFlow, "ImsfactoryImpl updateModemUceVersion = %d", version);
    modemUceVersion = version;
}

bool ImsFactoryImpl::registerApi(const std::string& name, std::shared_ptr<ImsCreatableImpl> creatable) {
    // Takes the registry lock only. The thread that builds a creatable may hold the lookup gate at
    // this moment, and locking that here as well would deadlock it.
    const std::lock_guard lock(mRegistryMutex);
    IMS_LOG(kFlow, "ImsFactoryImpl registration for api:%s", name.c_str());
    // The first creatable under a name keeps it. A duplicate gives false, from which the creatable
    // learns that the factory does not own it by this name.
    return mRegistry.try_emplace(name, std::move(creatable)).second;
}

std::shared_ptr<ImsCreatableImpl> ImsFactoryImpl::getCreatable(const std::string& name) {
    // Waits while someone holds the result of holdLookups, so a thread that holds it must not call
    // this. Both locks are released on return, and the returned copy keeps the creatable alive
    // while it builds a service without them.
    const auto gate = holdLookups();
    const std::lock_guard lock(mRegistryMutex);
    const auto found = mRegistry.find(name);
    if (found == mRegistry.end()) {
        IMS_LOG(kFlow, "ImsFactoryImpl lookup failed for %s", name.c_str());
        return nullptr;
    }
    IMS_LOG(kFlow, "ImsFactoryImpl lookup success for %s", name.c_str());
    return found->second;
}

// The order of the checks decides which status a call with several faults gets. A null listener
// gives kInvalidInput even with the mode off, while slot 3 gives kNotSupported if the mode is off
// or the modem is too old, and kInvalidInput only once both allow the call. The caller passes
// service in empty.
ResultStatus ImsFactoryImpl::create(const Method& method, const CreatableParams& params,
                                    std::shared_ptr<ndk::ICInterface>& service) {
    if (method.noListener != nullptr && params.listener == nullptr) {
        IMS_LOG(kError, "%s", method.noListener);
        return ResultStatus::kInvalidInput;
    }
    // Read once, so that the trace and the decision below agree even if start runs meanwhile.
    const bool singleReg = isImsSingleRegSupported;
    // The same three values go to every trace; one without a place for the UCE version leaves the
    // last unread.
    IMS_LOG_TEXT(kFlow, method.trace, params.slotId, singleReg, modemUceVersion.load());
    if (method.ipcVersionTrace != nullptr) {
        IMS_LOG_TEXT(kFlow, method.ipcVersionTrace, params.slotId, modemIpcVersion.load());
    }
    if (!singleReg) {
        return ResultStatus::kNotSupported;
    }
    if (method.modemVerdict != ResultStatus::kSuccess) {
        return method.modemVerdict;
    }
    if (!isValidSlot(params.slotId)) {
        IMS_LOG(kError, "%s", method.invalidSlot);
        return ResultStatus::kInvalidInput;
    }
    if (const auto creatable = getCreatable(method.apiName)) {
        service = creatable->createInstance(params);
    }
    // Covers two cases alike: no creatable has the name, or the creatable returned no service.
    if (service == nullptr) {
        IMS_LOG(kError, "%s", method.notSupported);
        return ResultStatus::kNotSupported;
    }
    IMS_LOG(kFlow, "%s", method.success);
    return ResultStatus::kSuccess;
}

// Writes both outputs on every path, so a refused call leaves the client a null service beside the
// status. The cast is unchecked: the creatable registered under the method's name has to return
// exactly the interface Service.
template <typename Service>
ndk::ScopedAStatus ImsFactoryImpl::answer(const Method& method, const CreatableParams& params, ResultStatus* status,
                                          std::shared_ptr<Service>* service) {
    // Starts null, which is how create tells that nothing was built.
    std::shared_ptr<ndk::ICInterface> created;
    *status = create(method, params, created);
    *service = std::static_pointer_cast<Service>(created);
    return ndk::ScopedAStatus::ok();
}

ndk::ScopedAStatus ImsFactoryImpl::createCallCapabilityService(
    int32_t slotId, ResultStatus* status, std::shared_ptr<callcapabilityaidlservice::ICallCapabilityService>* service) {
    const Method method{
        .apiName = "createCallCapabilityService",
        .trace = "ImsFactoryImpl createCallCapabilityService slotId %d Ims Single Reg Supported %d",
        .invalidSlot = "ImsFactoryImpl createCallCapabilityService: Invalid slot id",
        .notSupported = "ImsFactoryImpl createCallCapabilityService createInstance Not Supported",
        .success = "ImsFactoryImpl createCallCapabilityService createInstance Success",
    };
    // The null listener passes because noListener is unset, and the flag keeps its default of 0.
    return answer(method, {nullptr, slotId}, status, service);
}

ndk::ScopedAStatus ImsFactoryImpl::createConfigService(
    int32_t slotId, const std::shared_ptr<configaidlservice::IConfigServiceListener>& listener, ResultStatus* status,
    std::shared_ptr<configaidlservice::IConfigService>* service) {
    const Method method{
        .apiName = "createConfigService",
        .noListener = "ImsFactoryImpl createConfigService: invalid input params",
        .trace = "ImsFactoryImpl createConfigService slotId %d Ims Single Reg Supported %d",
        .invalidSlot = "ImsFactoryImpl createConfigService: Invalid slot id",
        .notSupported = "ImsFactoryImpl createConfigService createInstance Not Supported",
        .success = "ImsFactoryImpl createConfigService createInstance Sucess",
    };
    return answer(method, {listener, slotId}, status, service);
}

ndk::ScopedAStatus ImsFactoryImpl::createConnectionService(
    int32_t slotId, ResultStatus* status, std::shared_ptr<connectionaidlservice::IConnectionService>* service) {
    const Method method{
        .apiName = "createConnectionService",
        .trace = "ImsFactoryImpl createConnectionService slotId %d Ims Single Reg Supported %d",
        .invalidSlot = "ImsFactoryImpl createConnectionService: Invalid slot id",
        .notSupported = "ImsFactoryImpl createConnectionService createInstance Not Supported",
        .success = "ImsFactoryImpl  createConnectionService createInstance Success",
    };
    return answer(method, {nullptr, slotId}, status, service);
}

ndk::ScopedAStatus ImsFactoryImpl::createOptionsService(
    int32_t slotId, const std::shared_ptr<rcsuceaidlservice::IOptionsListener>& listener, ResultStatus* status,
    std::shared_ptr<rcsuceaidlservice::IOptionsService>* service) {
    // Needs only that the modem has reported some IPC version: 0 is refused and 1 is enough.
    const Method method{
        .apiName = "createOptionsService",
        .modemVerdict = requireReported(modemIpcVersion),
        .noListener = "ImsFactoryImpl createOptionsService : invalid input params",
        .trace = "ImsFactoryImpl createOptionsService slotId %d, Ims Single Reg Supported %d",
        .invalidSlot = "ImsFactoryImpl createOptionsService: Invalid slot id",
        .notSupported = "ImsFactoryImpl createOptionsService createInstance Not Supported",
        .success = "ImsFactoryImpl createOptionsService createInstance Sucess",
    };
    return answer(method, {listener, slotId}, status, service);
}

ndk::ScopedAStatus ImsFactoryImpl::createPresenceService(
    int32_t slotId, const std::shared_ptr<rcsuceaidlservice::IPresenceListener>& listener, ResultStatus* status,
    std::shared_ptr<rcsuceaidlservice::IPresenceService>* service) {
    // Judged by the UCE version alone, so a modem that has reported only its IPC version is still
    // refused.
    const Method method{
        .apiName = "createPresenceService",
        .modemVerdict = requireAtLeast(kFirstPresenceUceVersion, modemUceVersion),
        .noListener = "ImsFactoryImpl createPresenceService : invalid input params",
        .trace =
            "ImsFactoryImpl createPresenceService in_slotId %d, Ims Single Reg Supported %d, modemUceVersion supported %d",
        .invalidSlot = "ImsAidlFactoryImpl createPresenceService: Invalid slot id",
        .notSupported = "ImsFactoryImpl createPresenceService createInstance Not Supported",
        .success = "ImsFactoryImpl createPresenceService createInstance Success",
    };
    return answer(method, {listener, slotId}, status, service);
}

ndk::ScopedAStatus ImsFactoryImpl::createRcsSipTransportService(
    int32_t slotId, const std::shared_ptr<rcssipaidlservice::ISipTransportListener>& listener, ResultStatus* status,
    std::shared_ptr<rcssipaidlservice::ISipTransportService>* service) {
    // Judged by the IPC version, from 6 up: 5 gives kNotSupported. The second trace logs that
    // version, which the common one does not carry.
    const Method method{
        .apiName = "createRcsSipTransportService",
        .modemVerdict = requireAtLeast(kFirstTransportIpcVersion, modemIpcVersion),
        .noListener = "ImsFactoryImpl createRcsSipTransportService : invalid input params",
        .trace = "ImsFactoryImpl createRcsSipTransportService slotId %d, Ims Single Reg Supported %d",
        .ipcVersionTrace = "ImsFactoryImpl createRcsSipTransportService slotId %d, modem IPC version Supported %d",
        .invalidSlot = "ImsFactoryImpl createRcsSipTransportService: Invalid slot id",
        .notSupported = "ImsFactoryImpl createRcsSipTransportService createInstance Not Supported",
        .success = "ImsFactoryImpl createRcsSipTransportService createInstance Sucess",
    };
    return answer(method, {listener, slotId}, status, service);
}
