#pragma once

#include <string>

#include "binder/ServiceManager.h"

// Registers `service` with the service manager as the default instance of its interface.
template <typename Service>
bool publishService(Service& service) {
    const std::string name = std::string(Service::descriptor) + "/default";
    return AServiceManager_addService(service.asBinder().get(), name.c_str()) == STATUS_OK;
}
