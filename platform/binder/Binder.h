// Stand-in for binder objects. Everything is inside one process, so a client holds the server object itself and a
// call runs on the caller's thread. Any thread may call.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

using binder_status_t = int32_t;
inline constexpr binder_status_t STATUS_OK = 0;
inline constexpr binder_status_t STATUS_PERMISSION_DENIED = -1;
inline constexpr binder_status_t STATUS_NAME_NOT_FOUND = -2;
inline constexpr binder_status_t STATUS_BAD_VALUE = -22;
inline constexpr binder_status_t STATUS_DEAD_OBJECT = -32;

namespace ndk {
class ICInterface;
}

// The user id of the process whose call the calling thread is serving; the process's own outside a call.
uid_t AIBinder_getCallingUid();

// The identity of one binder object, and a part of it. Opaque to the module.
struct AIBinder {
    AIBinder(ndk::ICInterface& owner, std::string_view interfaceDescriptor)
        : object(owner), descriptor(interfaceDescriptor) {}
    ~AIBinder();  // ends the links to it

    ndk::ICInterface& object;
    const std::string_view descriptor;
    std::atomic<bool> dead = false;
};

namespace ndk {

// A binder that keeps its object alive.
using SpAIBinder = std::shared_ptr<AIBinder>;

// Whether a call reached its receiver; says nothing of what the receiver made of it.
class ScopedAStatus {
public:
    static ScopedAStatus ok() { return fromStatus(STATUS_OK); }
    static ScopedAStatus fromStatus(binder_status_t status) { return ScopedAStatus(status); }

    bool isOk() const { return mStatus == STATUS_OK; }
    binder_status_t getStatus() const { return mStatus; }

private:
    explicit ScopedAStatus(binder_status_t status) : mStatus(status) {}

    binder_status_t mStatus;
};

// Base of objects that exist only behind shared pointers, made by `make`.
class SharedRefBase {
public:
    SharedRefBase() = default;
    SharedRefBase(const SharedRefBase&) = delete;
    SharedRefBase& operator=(const SharedRefBase&) = delete;
    virtual ~SharedRefBase() = default;

    template <typename T, typename... Args>
    static std::shared_ptr<T> make(Args&&... args) {
        auto object = std::make_shared<T>(std::forward<Args>(args)...);
        SharedRefBase& base = *object;
        base.mSelf = object;
        base.mBuilt.store(true, std::memory_order_release);
        return object;
    }

    // A further reference to this object. Null until `make` has built it, and again once its last reference is gone.
    template <typename T = SharedRefBase>
    std::shared_ptr<T> ref() {
        return mBuilt.load(std::memory_order_acquire) ? std::static_pointer_cast<T>(mSelf.lock()) : nullptr;
    }

private:
    std::weak_ptr<SharedRefBase> mSelf;
    std::atomic<bool> mBuilt = false;  // publishes mSelf
};

// Base of every AIDL interface. An interface adds its methods and a static `descriptor`.
class ICInterface : public SharedRefBase {
public:
    virtual SpAIBinder asBinder() = 0;
    virtual bool isRemote() { return false; }
    virtual binder_status_t dump(int /*fd*/, const char** /*args*/, uint32_t /*count*/) { return STATUS_OK; }
    virtual binder_status_t handleShellCommand(int /*in*/, int /*out*/, int /*err*/, const char** /*args*/,
                                               uint32_t /*count*/) {
        return STATUS_OK;
    }
};

// The server base of `Interface`, known as `Bn` plus the interface's name.
template <typename Interface>
class BnCInterface : public Interface {
public:
    SpAIBinder asBinder() override { return createBinder(); }

    virtual int32_t getInterfaceVersion() { return 1; }
    virtual std::string_view getInterfaceHash() { return "notfrozen"; }

protected:
    virtual SpAIBinder createBinder() { return SpAIBinder(this->ref(), &mBinder); }

private:
    AIBinder mBinder{*this, Interface::descriptor};
};

// The object behind `binder`; null when there is none or it serves another interface.
template <typename Interface>
std::shared_ptr<Interface> fromBinder(const SpAIBinder& binder) {
    return binder != nullptr && binder->descriptor == Interface::descriptor ? binder->object.ref<Interface>() : nullptr;
}

}  // namespace ndk
