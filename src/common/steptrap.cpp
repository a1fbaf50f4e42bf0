// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/steptrap.h"

#include "common/errors.h"
#include "common/logging.h"

// Turns a step's exception into a stored failure. A later success does not clear it, and a later
// failure replaces the message, so failed() covers all attempts so far.
bool StepTrap::attempt(const std::function<void()> &step)
{
    try {
        step();
        return true;
    } catch (const OperationError &e) {
        m_failed = true;
        m_message = e.message();
    } catch (const std::exception &e) {
        m_failed = true;
        m_message = QString::fromLocal8Bit(e.what());
    }
    qCDebug(lcCommon) << "step failed, the next one runs:" << m_message;
    return false;
}
