// The client of a slot's options service that README shows, as a user of the module writes it: the build compiles
// README's own text of it, so that the two cannot drift apart. It goes through the services' interfaces alone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "aidl/rcsuceaidlservice/Options.h"

// The options service of `slot`, whose calls `listener` hears; null when the factory refuses it or none is published.
std::shared_ptr<rcsuceaidlservice::IOptionsService> openOptionsService(
    int slot, const std::shared_ptr<rcsuceaidlservice::IOptionsListener>& listener);

// Whether the service accepted a query for the capabilities of `uri`. Call it once the listener has had
// `onServiceStatus`; the answer comes as `onSipResponseReceived`, with `userData`.
bool askContact(rcsuceaidlservice::IOptionsService& service, const std::string& uri, int64_t userData);
