// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/clock.h"

// A clock that tests move by hand. With an autoStep, every reading of elapsedMs() advances time,
// so a wait loop reaches its deadline after a few passes instead of real seconds.
class FakeClock : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0))) : m_start(start) {}
    QDateTime now() const override { return m_start.addMSecs(m_ms); }
    qint64 elapsedMs() const override
    {
        const qint64 v = m_ms;
        m_ms += m_autoStep;
        return v;
    }
    void advance(qint64 ms) { m_ms += ms; }
    void setAutoStep(qint64 ms) { m_autoStep = ms; }
    void setNow(const QDateTime &t)
    {
        m_start = t;
        m_ms = 0;
    }

private:
    QDateTime m_start;
    mutable qint64 m_ms = 0;
    qint64 m_autoStep = 0;
};
