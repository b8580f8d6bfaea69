// Stand-in for the service manager and the process's binder thread pool. Any thread may call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "binder/Binder.h"

// Publishes `binder` under `name`, in place of any earlier one, and keeps its object alive.
binder_status_t AServiceManager_addService(AIBinder* binder, const char* name);

// The binder published under `name`, or null.
ndk::SpAIBinder AServiceManager_checkService(const char* name);

// Calls run on their callers' threads here, so these only note what was asked for.
void ABinderProcess_startThreadPool();
bool ABinderProcess_setThreadPoolMaxThreadCount(uint32_t count);
