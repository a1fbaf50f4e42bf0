// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QElapsedTimer>

// Time as the program sees it. Rules that count seconds (the shutdown deadline, the connection
// clock) read it here, so tests can move time without sleeping.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;      // local date and time
    virtual qint64 elapsedMs() const = 0;   // monotonic milliseconds; unaffected by midnight or clock changes
};

class SystemClock : public Clock
{
public:
    SystemClock();
    QDateTime now() const override;
    qint64 elapsedMs() const override;

private:
    QElapsedTimer m_timer;
};
