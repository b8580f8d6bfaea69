#pragma once

#include <string>

#include "uce/CapabilityWrapper.h"

// What a service publishes as its own presence. A value: one thread at a time uses it.
class PresCapWrapper {
public:
    virtual ~PresCapWrapper() = default;

    std::string contactUri;
    CapabilityWrapper capabilities;
};
