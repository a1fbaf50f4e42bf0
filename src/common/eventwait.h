// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Lets pending events run (timers, port notifications, the operator's commands) from inside a
// wait loop. waitForEvents() sleeps until an event arrives or the timeout passes, so a loop that
// calls it repeatedly while waiting for a condition uses no CPU while nothing happens.
namespace EventWait {

// Process what is pending now, without sleeping (the "yield" of the exchanges).
void processPending();

// Sleep until at least one event has arrived and was processed, or until timeoutMs has passed.
void waitForEvents(int timeoutMs = 100);

}   // namespace EventWait
