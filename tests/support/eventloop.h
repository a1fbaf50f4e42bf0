// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// Waits for tests and benchmarks that let the program's events run meanwhile (no busy loop).

// Runs events until done() holds or timeoutMs has passed; returns done().
bool runUntil(const std::function<bool()> &done, int timeoutMs);
// Runs events for ms milliseconds.
void runFor(int ms);
// The CPU time this process has used so far (user and system), in seconds.
double cpuSeconds();
