// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

// Runs the steps of a command so that a failing step does not stop the sequence: each step is
// attempted, and the caller tests for a pending failure only at the points where it matters.
//
//   StepTrap trap;
//   trap.attempt([&] { port.setPortOpen(true); });
//   if (trap.failed())
//       prompter.warn(trap.lastMessage());
class StepTrap
{
public:
    // Runs the step; an OperationError (or any std::exception) it throws becomes the pending failure.
    // Returns true when the step succeeded.
    bool attempt(const std::function<void()> &step);

    bool failed() const { return m_failed; }
    QString lastMessage() const { return m_message; }

private:
    bool m_failed = false;
    QString m_message;
};
