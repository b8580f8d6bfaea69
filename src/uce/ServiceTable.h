#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "imsframework/RandomHandles.h"
#include "uce/SimService.h"

namespace uce {

// The root's services of one kind, by handle, with the client that made each, and the HAL level that all of them
// have. Safe to use from any thread.
// A service that leaves is handed back, so none is released under the lock.
template <typename Service>
class ServiceTable {
public:
    using Services = std::map<int64_t, std::shared_ptr<Service>>;

    // The services of one kind that a client may hold, over every SIM: its share of what each modem message is
    // offered to, far above the handful that an app needs. A service counts until it ends.
    static constexpr size_t kServicesPerClient = 16;

    // Returns the handle of the service of `client`, which opens it to whoever holds it: drawn at random
    // (`drawServiceHandle`), so that no client finds another's service from its own, and again while the table has
    // it. Nothing, with nothing added, when the client holds kServicesPerClient. `watched`: the service ends with its
    // client, which is watched.
    std::optional<int64_t> add(const std::shared_ptr<Service>& service, bool watched, uid_t client) {
        for (;;) {
            const auto handle = static_cast<int64_t>(drawServiceHandle());
            const std::lock_guard lock(mLock);
            if (heldBy(client) >= kServicesPerClient) {
                return std::nullopt;
            }
            if (!mServices.try_emplace(handle, service).second) {
                continue;
            }
            mClients.emplace(handle, client);
            service->mHalLevel = mHalLevel;
            if (!watched) {
                mUnwatched.insert(handle);
            }
            return handle;
        }
    }

    // These two give null for an unknown handle.
    std::shared_ptr<Service> find(int64_t handle) const {
        const std::lock_guard lock(mLock);
        const auto found = mServices.find(handle);
        return found != mServices.end() ? found->second : nullptr;
    }

    std::shared_ptr<Service> take(int64_t handle) {
        const std::lock_guard lock(mLock);
        mUnwatched.erase(handle);
        mClients.erase(handle);
        const auto entry = mServices.extract(handle);
        return entry ? entry.mapped() : nullptr;
    }

    // Takes `service` out if the table still holds it; false when it has left already.
    bool take(const std::shared_ptr<Service>& service, int64_t* handle) {
        const std::lock_guard lock(mLock);
        const auto found = std::ranges::find(mServices, service, &Services::value_type::second);
        if (found == mServices.end()) {
            return false;
        }
        *handle = found->first;
        mUnwatched.erase(found->first);
        mClients.erase(found->first);
        mServices.erase(found);
        return true;
    }

    // The services of `instance`, in handle order.
    std::vector<std::shared_ptr<ModemClient>> ofInstance(eInstanceID2 instance) const {
        std::vector<std::shared_ptr<ModemClient>> services;
        const std::lock_guard lock(mLock);
        for (const auto& [handle, service] : mServices) {
            if (service->instanceId() == instance) {
                services.push_back(service);
            }
        }
        return services;
    }

    // The services that no client watch covers.
    Services takeUnwatched() {
        Services taken;
        const std::lock_guard lock(mLock);
        for (const int64_t handle : std::exchange(mUnwatched, {})) {
            taken.insert(mServices.extract(handle));
            mClients.erase(handle);
        }
        return taken;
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
    // The services of `client` that have not ended. With mLock held.
    size_t heldBy(uid_t client) const {
        return static_cast<size_t>(std::ranges::count_if(mClients, [&](const auto& entry) {
            return entry.second == client && mServices.at(entry.first)->hearing();
        }));
    }

    mutable std::mutex mLock;  // guards the rest
    Services mServices;
    std::map<int64_t, uid_t> mClients;  // the client of each service, by handle
    std::set<int64_t> mUnwatched;       // the handles of the services made without a listener
    HalLevel mHalLevel = HalLevel::k2_0;
};

}  // namespace uce
