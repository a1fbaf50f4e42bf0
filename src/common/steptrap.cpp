// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/steptrap.h"

#include "common/errors.h"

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
    return false;
}
