// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

class Clock;

// The screen's update tick. The grids and the load progress collect their changes while the line
// runs at its own pace; at a tick each shows what it has pending (a batch of rows, one progress
// text). A change arms the tick for IntervalMs after the last update by the clock (at once when
// that has passed), so the screen is updated at most 20 times a second. While lines come in, an
// update that is due waits for the end of a line with a long answer, when the unit is busy reading
// it and echoing it and nothing of its next text has come; the timer shows it IntervalMs later if
// no such line ends, so the screen catches up at least every 2 * IntervalMs (100 ms). A tick that
// comes while a line is in hand (between a request and its reply, an echo and its
// acknowledgement) moves to right after it, and one that comes while the unit's next text is
// already waiting moves to the end of that line: the line never waits for the screen.
// At the end of a line the sources with something to show are shown one at a time, one at each
// such line end (the unit's pause while it reads a long answer holds one view's painting, not
// every view's); the timer, once the update is overdue, shows all that is left.
class ViewUpdates : public QObject
{
    Q_OBJECT
public:
    static constexpr int IntervalMs = 50;

    // Something that has changes to show: pending() tells whether it has, show() shows them.
    struct Source
    {
        std::function<bool()> pending;
        std::function<void()> show;
    };

    ViewUpdates(const Clock &clock, std::function<bool()> lineInHand, QObject *parent = nullptr);

    void addSource(Source source);
    // Tells whether the unit's next text has come and waits to be read (the port's input).
    void setInputWaiting(std::function<bool()> inputWaiting) { m_inputWaiting = std::move(inputWaiting); }
    // Runs after a tick showed something: the window paints it there and then, so that the
    // painting is done before the next line comes in.
    void setAfterShow(std::function<void()> afterShow) { m_afterShow = std::move(afterShow); }
    // A source got something to show: it is shown at the next tick.
    void changed();
    // The tick (the timer's, or a test's): shows what is pending, unless a line is in hand.
    void tick();
    // A completed line was handled and its answer (answerBytes) written: the unit now takes its
    // time to read the answer and send the next line, the best moment for an update that is due.
    // A long answer (a field's value, which the unit echoes in full) gives the most time, so a due
    // update waits for one, but not for longer than another interval.
    void lineDone(qint64 answerBytes);
    // A padded text field (city, names, address): the unit reads and echoes 17 bytes or more,
    // 3 ms at 115,200 baud, time enough for the window to paint a batch of rows.
    static constexpr qint64 LongAnswerBytes = 16;
    bool waiting() const { return m_timer.isActive(); }

private:
    void arm();
    void showNext();
    bool inputWaiting() const { return m_inputWaiting && m_inputWaiting(); }

    const Clock &m_clock;
    std::function<bool()> m_lineInHand;
    std::function<bool()> m_inputWaiting;
    std::vector<Source> m_sources;
    std::function<void()> m_afterShow;
    QTimer m_timer;
    qint64 m_due = 0;              // the clock's milliseconds from which the next update may come
    bool m_linesSeen = false;      // lines are coming in: an update waits for the end of one
    std::vector<size_t> m_round;   // the sources still to be shown at line ends, in order
};
