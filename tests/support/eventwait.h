// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// For tests and benchmarks that drive the program's event loop from their own code: lets pending
// events run (timers, port notifications). waitForEvents() sleeps until an event arrives or the
// timeout passes, so a loop that calls it while waiting for a condition uses no CPU meanwhile.
// The program itself never runs events from inside a handler.
namespace EventWait {

// Process what is pending now, without sleeping.
void processPending();

// Sleep until at least one event has arrived and was processed, or until timeoutMs has passed.
void waitForEvents(int timeoutMs = 100);

}   // namespace EventWait
