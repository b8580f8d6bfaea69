// The demo client. A scene reaches the module through its binder interfaces alone, and scripts the modem's part.
#pragma once

#include "host/SimulatedModem.h"
#include "host/Transcript.h"

// Both live as long as the process.
struct Stage {
    Transcript& transcript;
    SimulatedModem& modem;
};

// In either mode.
void playFactory(const Stage& stage, bool singleReg);

// With separate registrations for voice and RCS.
void playUce(const Stage& stage);
void playConnectionManager(const Stage& stage);

// With a single registration.
void playSlotOptions(const Stage& stage);
void playSlotPresence(const Stage& stage);
void playSipTransport(const Stage& stage);
