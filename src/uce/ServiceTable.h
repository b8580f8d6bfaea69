#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "uce/SimService.h"

namespace uce {

// The root's services of one kind, by handle, and the HAL level that all of them have. Safe to use from any thread.
// A service that leaves is handed back, so none is released under the lock.
template <typename Service>
class ServiceTable {
public:
    using Services = std::map<int64_t, std::shared_ptr<Service>>;

    // Returns the service's handle: the low 28 bits of its address or, if those are taken, the next free value.
    int64_t add(const std::shared_ptr<Service>& service) {
        constexpr int64_t kHandleMask = 0x0FFFFFFF;
        int64_t handle = reinterpret_cast<intptr_t>(service.get()) & kHandleMask;
        const std::lock_guard lock(mLock);
        service->mHalLevel = mHalLevel;
        while (!mServices.try_emplace(handle, service).second) {
            handle = (handle + 1) & kHandleMask;
        }
        return handle;
    }

    // These two give null for an unknown handle.
    std::shared_ptr<Service> find(int64_t handle) const {
        const std::lock_guard lock(mLock);
        const auto found = mServices.find(handle);
        return found != mServices.end() ? found->second : nullptr;
    }

    std::shared_ptr<Service> take(int64_t handle) {
        const std::lock_guard lock(mLock);
        const auto entry = mServices.extract(handle);
        return entry ? entry.mapped() : nullptr;
    }

    Services takeAll() {
        const std::lock_guard lock(mLock);
        return std::exchange(mServices, {});
    }

    // For the services to come as well.
    void setHalLevel(HalLevel level) {
        const std::lock_guard lock(mLock);
        mHalLevel = level;
        for (const auto& [handle, service] : mServices) {
            service->mHalLevel = level;
        }
    }

private:
    mutable std::mutex mLock;  // guards the rest
    Services mServices;
    HalLevel mHalLevel = HalLevel::k2_0;
};

}  // namespace uce
