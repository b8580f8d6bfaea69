// The base of the managers from which the factory gets its per-slot services.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "binder/Binder.h"

class ImsFactoryImpl;

constexpr bool isValidSlot(int64_t slot) {
    return slot == 1 || slot == 2;
}

struct CreatableParams {
    std::shared_ptr<ndk::ICInterface> listener;  // empty for the create methods that take none
    int32_t slotId = 0;
    uint8_t flag = 0;
};

// A creatable is made with `new` and registers with `mImsFactoryImpl` as it is constructed. Once one of its names is
// accepted the factory owns it; if all are refused it stays with whoever made it.
//
// A factory that is serving clients already must be kept from using the half-built object: see `holdLookups`.
class ImsCreatableImpl {
public:
    explicit ImsCreatableImpl(const std::string& apiName);
    ImsCreatableImpl(const std::string& name1, const std::string& name2);
    // Registers under "create" followed by each name.
    explicit ImsCreatableImpl(const std::vector<std::string>& names);

    ImsCreatableImpl(const ImsCreatableImpl&) = delete;
    ImsCreatableImpl& operator=(const ImsCreatableImpl&) = delete;
    virtual ~ImsCreatableImpl() = default;

    // The slot's service, of the interface that the API name stands for. Runs on binder threads.
    virtual std::shared_ptr<ndk::ICInterface> createInstance(const CreatableParams& params) = 0;

    // Set before the first creatable is built.
    static ImsFactoryImpl* mImsFactoryImpl;

protected:
    std::string mApiName;
    bool mRegistered = false;
    bool mSecondRegistered = false;
    std::string mSecondApiName;

private:
    bool registerAs(const std::string& name);

    std::weak_ptr<ImsCreatableImpl> mRegistryReference;  // all names share one owner
    bool mOwnedByRegistry = false;
};
