/*
 * Registers an object under its names while its constructor runs; the names share one control
 * block, whose deleter frees the object only if a name was accepted.
 */
#include "imsfactory/src/ImsCreatableImpl.h"

#include "imsfactory/src/ImsFactoryImpl.h"

ImsFactoryImpl* ImsCreatableImpl::mImsFactoryImpl = nullptr;

ImsCreatableImpl::ImsCreatableImpl(const std::string& apiName) : mApiName(apiName) {
    mRegistered = registerAs(apiName);
}

ImsCreatableImpl::ImsCreatableImpl(const std::string& name1, const std::string& name2) : ImsCreatableImpl(name1) {
    mSecondApiName = name2;
    mSecondRegistered = registerAs(name2);
}

ImsCreatableImpl::ImsCreatableImpl(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        registerAs("create" + name);
    }
}

bool ImsCreatableImpl::registerAs(const std::string& name) {
    auto self = mRegistryReference.lock();
    if (self == nullptr) {
        self.reset(this, [](ImsCreatableImpl* creatable) {
            if (creatable->mOwnedByRegistry) {
                delete creatable;
            }
        });
        mRegistryReference = self;
    }
    // When refused, the last reference may go at return: the deleter then spares the object, and
    // the next name starts a new control block.
    const bool accepted = mImsFactoryImpl->registerApi(name, self);
    mOwnedByRegistry = mOwnedByRegistry || accepted;
    return accepted;
}
