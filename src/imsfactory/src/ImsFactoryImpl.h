// The server of `IImsFactory`. It builds no service itself: it looks up the creatable that is registered under the
// name of the method called. The host makes and starts it; any thread may call.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "aidl/factoryaidlservice.h"
#include "imsfactory/src/ImsCreatableImpl.h"

class ImsFactoryImpl final : public factoryaidlservice::BnImsFactory {
public:
    using ResultStatus = factoryaidlservice::ResultStatus;

    // Makes a new factory at every call.
    static std::shared_ptr<ImsFactoryImpl> getImsFacoryServiceInstance();

    // Publishes the factory and forgets the versions. Until this has succeeded, every create call is refused.
    bool start(bool singleReg);
    void updateModemRcmIpcVersion(int version);
    void updateModemUceVersion(int version);

    // False, with the registry unchanged, when the name is taken.
    bool registerApi(const std::string& name, std::shared_ptr<ImsCreatableImpl> creatable);
    std::shared_ptr<ImsCreatableImpl> getCreatable(const std::string& name);

    // Makes lookups wait for as long as the result lives. A creatable registers from its base's constructor, before
    // it is fit to be called, so whoever builds one while clients may call holds this.
    [[nodiscard]] std::unique_lock<std::mutex> holdLookups() { return std::unique_lock(mLookupGate); }

    ndk::ScopedAStatus createCallCapabilityService(
        int32_t slotId, ResultStatus* status,
        std::shared_ptr<callcapabilityaidlservice::ICallCapabilityService>* service) override;
    ndk::ScopedAStatus createConfigService(int32_t slotId,
                                           const std::shared_ptr<configaidlservice::IConfigServiceListener>& listener,
                                           ResultStatus* status,
                                           std::shared_ptr<configaidlservice::IConfigService>* service) override;
    ndk::ScopedAStatus createConnectionService(
        int32_t slotId, ResultStatus* status,
        std::shared_ptr<connectionaidlservice::IConnectionService>* service) override;
    ndk::ScopedAStatus createOptionsService(int32_t slotId,
                                            const std::shared_ptr<rcsuceaidlservice::IOptionsListener>& listener,
                                            ResultStatus* status,
                                            std::shared_ptr<rcsuceaidlservice::IOptionsService>* service) override;
    ndk::ScopedAStatus createPresenceService(int32_t slotId,
                                             const std::shared_ptr<rcsuceaidlservice::IPresenceListener>& listener,
                                             ResultStatus* status,
                                             std::shared_ptr<rcsuceaidlservice::IPresenceService>* service) override;
    ndk::ScopedAStatus createRcsSipTransportService(
        int32_t slotId, const std::shared_ptr<rcssipaidlservice::ISipTransportListener>& listener, ResultStatus* status,
        std::shared_ptr<rcssipaidlservice::ISipTransportService>* service) override;

private:
    struct Method;

    template <typename Service>
    ndk::ScopedAStatus answer(const Method& method, const CreatableParams& params, ResultStatus* status,
                              std::shared_ptr<Service>* service);
    ResultStatus create(const Method& method, const CreatableParams& params,
                        std::shared_ptr<ndk::ICInterface>& service);

    std::map<std::string, std::shared_ptr<ImsCreatableImpl>> mRegistry;
    std::mutex mRegistryMutex;  // guards mRegistry
    std::mutex mLookupGate;     // taken before mRegistryMutex
    std::atomic<bool> isImsSingleRegSupported = false;
    std::atomic<int32_t> modemIpcVersion = 0;  // 0: not reported yet
    std::atomic<int32_t> modemUceVersion = 0;  // likewise
};
