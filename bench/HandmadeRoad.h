// What an engineer would write by hand for a list NOTIFY, from its record to the listener's last batch: zlib inflates
// the body into one buffer, a plain search finds the parts, pugixml parses each document in place, and the same fields
// go into the listener's form, in the same batches. It has no bounds against hostile input and no logging, so it
// measures what the work itself costs. One thread at a time.
#pragma once

#include <cstdint>

#include "aidl/uceaidlservice/Presence.h"
#include "modem/CapabilityMessages.h"

// What the per-SIM service would deliver of `notify`, a gzipped list NOTIFY of well-formed documents, as the answer to
// the request `requestId`.
void deliverByHand(const UCE_IND_NOTIFYMSGRECEIVED& notify, int32_t requestId,
                   uceaidlservice::IPresenceListener& listener);
