// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/viewupdates.h"

#include "common/clock.h"

#include <algorithm>

ViewUpdates::ViewUpdates(const Clock &clock, std::function<bool()> lineInHand, QObject *parent)
    : QObject(parent), m_clock(clock), m_lineInHand(std::move(lineInHand))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ViewUpdates::tick);
}

void ViewUpdates::addSource(Source source)
{
    m_sources.push_back(std::move(source));
}

void ViewUpdates::changed()
{
    if (!m_timer.isActive())
        arm();
}

void ViewUpdates::arm()
{
    // Due at m_due; a line that ends after that shows it at once, the timer one interval later.
    const qint64 wait = std::clamp<qint64>(m_due - m_clock.elapsedMs(), 0, IntervalMs);
    m_timer.start(int(wait + (m_linesSeen ? IntervalMs : 0)));
}

void ViewUpdates::lineDone(qint64 answerBytes)
{
    m_linesSeen = true;
    if (!m_timer.isActive())
        return;
    const qint64 now = m_clock.elapsedMs();
    if (now >= m_due + IntervalMs)
        tick();
    else if (now >= m_due && answerBytes >= LongAnswerBytes && !inputWaiting())
        showNext();
}

void ViewUpdates::showNext()
{
    // A round takes the sources that have something to show as it starts, one at each line end
    // that may show an update, in their order.
    if (m_round.empty()) {
        for (size_t i = 0; i < m_sources.size(); ++i)
            if (m_sources[i].pending())
                m_round.push_back(i);
    }
    while (!m_round.empty()) {
        const Source &s = m_sources[m_round.front()];
        m_round.erase(m_round.begin());
        if (s.pending()) {
            s.show();
            if (m_afterShow)
                m_afterShow();
            break;
        }
    }
    if (!m_round.empty())
        return;   // the next line end (or the timer, once overdue) goes on with it
    m_timer.stop();
    m_due = m_clock.elapsedMs() + IntervalMs;
    for (const Source &s : m_sources)
        if (s.pending()) {
            arm();   // changed meanwhile: the next round
            break;
        }
}

void ViewUpdates::tick()
{
    const qint64 late = m_due + IntervalMs - m_clock.elapsedMs();
    if (late > 0 && m_lineInHand && m_lineInHand()) {
        // The line is between a request and its answer: show it right after. An answer that
        // cannot leave (the far end not reading) holds the line, not the screen: once the update
        // is overdue it is shown, so the operator sees what is happening.
        m_timer.start(1);
        return;
    }
    if (late > 0 && inputWaiting()) {
        // The unit's next text is here: its line goes first, and the end of a line shows the
        // update (or this timer, once it is overdue).
        m_timer.start(int(late));
        return;
    }
    m_timer.stop();
    m_round.clear();
    m_due = m_clock.elapsedMs() + IntervalMs;
    bool shown = false;
    for (const Source &s : m_sources) {
        if (s.pending()) {
            s.show();
            shown = true;
        }
    }
    if (shown && m_afterShow)
        m_afterShow();
}
