// Events: what threads hand to an event loop. They are shared, and not changed once posted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

// Base of every event. A derived class passes its own class name, which it also offers as `kName`.
class ImsEvent {
public:
    explicit ImsEvent(std::string eventName) : name(std::move(eventName)) {}
    virtual ~ImsEvent() = default;

    std::string name;
};

// `event` as an `Event`, or null when it is of another class. Names stand in for run-time type information.
template <typename Event>
Event* eventAs(const std::shared_ptr<ImsEvent>& event) {
    return event != nullptr && event->name == Event::kName ? static_cast<Event*>(event.get()) : nullptr;
}

// Activity on a watched file descriptor; built only by the loop.
class ImsSocketEvent final : public ImsEvent {
public:
    static constexpr const char* kName = "ImsSocketEvent";
    enum class Kind : uint16_t { kReadable = 1, kClosed = 3 };

    ImsSocketEvent(int descriptor, Kind activity) : ImsEvent(kName), fd(descriptor), kind(activity) {}

    int32_t fd;
    Kind kind;
};
