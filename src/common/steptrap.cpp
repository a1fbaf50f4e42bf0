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
        m_code = e.code();
    } catch (const std::exception &e) {
        m_failed = true;
        m_message = QString::fromLocal8Bit(e.what());
        m_code = 0;
    }
    return false;
}

bool StepTrap::lastWasNoCurrentRecord() const
{
    return m_failed && m_code == NoCurrentRecordError::Code;
}

void StepTrap::clear()
{
    m_failed = false;
    m_message.clear();
    m_code = 0;
}
