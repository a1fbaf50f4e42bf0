#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

class Clock;

// The screen's update tick. The grids and the load progress collect their changes while the line
// runs at its own pace; at a tick each shows what it has pending (a batch of rows, one progress
// text). A change arms the tick for IntervalMs after the last update by the clock (at once when
// that has passed), so the screen is updated at most about 30 times a second. A tick that comes
// while a line is in hand (between a request and its reply, an echo and its acknowledgement)
// moves to right after it, so the line never waits for the screen.
class ViewUpdates : public QObject
{
    Q_OBJECT
public:
    static constexpr int IntervalMs = 33;

    // Something that has changes to show: pending() tells whether it has, show() shows them.
    struct Source
    {
        std::function<bool()> pending;
        std::function<void()> show;
    };

    ViewUpdates(const Clock &clock, std::function<bool()> lineInHand, QObject *parent = nullptr);

    void addSource(Source source);
    // A source got something to show: it is shown at the next tick.
    void changed();
    // The tick (the timer's, or a test's): shows what is pending, unless a line is in hand.
    void tick();
    bool waiting() const { return m_timer.isActive(); }

private:
    void arm();

    const Clock &m_clock;
    std::function<bool()> m_lineInHand;
    std::vector<Source> m_sources;
    QTimer m_timer;
    qint64 m_due = 0;   // the clock's milliseconds from which the next update may come
};
