/*
 * Keeps the published binders by name, the names whose next registration is to fail, and the
 * thread pool settings, all in one state under one mutex. Publishing stores an owning pointer,
 * lookups hand out copies of it, and the test controls change the same state. References that are
 * dropped are released outside the lock, because a destructor may call back in here.
 */
#include "binder/ServiceManager.h"

#include <map>
#include <mutex>
#include <set>

#include "binder/BinderControl.h"

namespace {

struct Process {
    std::mutex mutex;  // guards the rest
    std::map<std::string, ndk::SpAIBinder> services;
    std::set<std::string> namesToRefuse;
    binder::ThreadPool threadPool;
};

// Never destroyed: published services live as long as the process.
Process& process() {
    static auto* const state = new Process;
    return *state;
}

}  // namespace

binder_status_t AServiceManager_addService(AIBinder* binder, const char* name) {
    if (binder == nullptr || name == nullptr) {
        return STATUS_BAD_VALUE;
    }
    ndk::SpAIBinder service = binder->object.asBinder();  // takes the replaced one, to release it after the lock
    const std::lock_guard lock(process().mutex);
    // Erasing uses up the refusal: the first attempt under this name fails and the next one
    // succeeds, even if the failure was asked for twice.
    if (process().namesToRefuse.erase(name) != 0) {
        return STATUS_PERMISSION_DENIED;
    }
    // For a new name this swaps out a null pointer. Since `service` is declared before the lock,
    // it is destroyed after the unlock.
    process().services[name].swap(service);
    return STATUS_OK;
}

ndk::SpAIBinder AServiceManager_checkService(const char* name) {
    const std::lock_guard lock(process().mutex);
    const auto found = process().services.find(name);
    return found != process().services.end() ? found->second : nullptr;
}

void ABinderProcess_startThreadPool() {
    const std::lock_guard lock(process().mutex);
    process().threadPool.started = true;
}

bool ABinderProcess_setThreadPoolMaxThreadCount(uint32_t count) {
    const std::lock_guard lock(process().mutex);
    process().threadPool.maxThreads = count;
    return true;
}

void binder::failNextRegistration(const std::string& name) {
    const std::lock_guard lock(process().mutex);
    process().namesToRefuse.insert(name);
}

void binder::forgetServices() {
    // Declared ahead of the lock so that the services die after it is released. Pending refusals
    // and the thread pool settings stay.
    decltype(Process::services) released;
    const std::lock_guard lock(process().mutex);
    released.swap(process().services);
}

binder::ThreadPool binder::threadPool() {
    const std::lock_guard lock(process().mutex);
    return process().threadPool;
}
