#include "imsframework/DaemonBase.h"

#include <utility>

bool ImsEventBase::postKeepingAlive(std::shared_ptr<const void> self, std::shared_ptr<ImsEvent> event) {
    // The loop gets a pointer to the event that owns the handler as well.
    const auto both = std::make_shared<std::pair<decltype(self), decltype(event)>>(std::move(self), std::move(event));
    return mLoop->postToQueue(this, std::shared_ptr<ImsEvent>(both, both->second.get()));
}
