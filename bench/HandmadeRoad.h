// What an engineer would write by hand for a list NOTIFY, from its record to the listener's last batch, in either
// mode: zlib inflates the body into one buffer sized once from the gzip trailer, a plain search finds the parts, and
// pugixml parses each document in place. Per SIM the same fields go into the listener's form, in the same batches;
// per slot each document goes to the listener as it came, with its entity. It has no bounds against hostile input and
// no logging, so it measures what the work itself costs. One thread at a time.
#pragma once

#include <cstdint>

#include "aidl/rcsuceaidlservice/Presence.h"
#include "aidl/uceaidlservice/Presence.h"
#include "modem/CapabilityMessages.h"

// What the per-SIM service would deliver of `notify`, a list NOTIFY of well-formed documents, gzipped or not, as the
// answer to the request `requestId`.
void deliverByHand(const UCE_IND_NOTIFYMSGRECEIVED& notify, int32_t requestId,
                   uceaidlservice::IPresenceListener& listener);

// What the per-slot service would deliver of the same NOTIFY, as the answer to a request of `userData`.
void deliverBySlotHand(const UCE_IND_NOTIFYMSGRECEIVED& notify, int64_t userData,
                       rcsuceaidlservice::IPresenceListener& listener);
