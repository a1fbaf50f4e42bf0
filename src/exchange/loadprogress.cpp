// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/loadprogress.h"

#include <QCoreApplication>

#include "common/clock.h"
#include "common/displaytext.h"
#include "common/windowcontrols.h"

// Turns the events of a load into the window's position text, progress text and progress bar. The
// event methods update position, count and running state, then call changed(), which notifies; the
// window itself is written in showPending(), from the state as it is then. An end text is stored
// with setText() before changed(), after m_running was cleared, so that the running text does not
// replace it. m_position counts from 1 and names the record in hand, so it stands one past the
// last record when the table is done.
LoadProgress::LoadProgress(List list, WindowControls &window, const Clock &clock)
    : m_list(list), m_window(window), m_clock(clock)
{}

QString LoadProgress::singular() const
{
    return m_list == List::Voters ? QCoreApplication::translate("LoadProgress", "Voter")
                                  : QCoreApplication::translate("LoadProgress", "Candidate");
}

QString LoadProgress::plural() const
{
    return m_list == List::Voters ? QCoreApplication::translate("LoadProgress", "Voters")
                                  : QCoreApplication::translate("LoadProgress", "Candidates");
}

QString LoadProgress::listName() const
{
    return m_list == List::Voters ? QCoreApplication::translate("LoadProgress", "Voter list")
                                  : QCoreApplication::translate("LoadProgress", "Candidate list");
}

QString LoadProgress::ofCount() const
{
    return m_count >= 0 ? QCoreApplication::translate("LoadProgress", " of %1").arg(DisplayText::number(m_count))
                        : QString();
}

QString LoadProgress::positionText() const
{
    // With 300 records, position 301 means that the last one has ended. An unknown count (-1)
    // never gets here and shows the bare position.
    if (m_count >= 0 && m_position > m_count)
        return QCoreApplication::translate("LoadProgress", "%1: end of %2").arg(plural(), DisplayText::number(m_count));
    return QCoreApplication::translate("LoadProgress", "%1 %2%3")
        .arg(singular(), DisplayText::number(m_position), ofCount());
}

void LoadProgress::setRecordCount(int count)
{
    m_count = count;
    changed();
}

void LoadProgress::requestAnswered()
{
    m_inRecord = true;
    // Later answers of the same load must not move the start values. A load resumed at record 40
    // after the port closed starts from 40, not 1.
    if (!m_running) {
        m_running = true;
        m_startPosition = m_position;
        m_startMs = m_clock.elapsedMs();
        if (m_started)
            m_started();
    }
    changed();
}

void LoadProgress::recordEnded(bool last)
{
    m_inRecord = false;
    ++m_position;
    if (last && m_running) {
        m_running = false;
        const qint64 ms = m_clock.elapsedMs() - m_startMs;
        // The position has already moved on: a load from record 1 whose last record was 300 stands
        // at 301, so 301 - 1 = 300 were sent.
        const int sent = m_position - m_startPosition;
        if (m_startPosition == 1)
            setText(QCoreApplication::translate("LoadProgress", "%1 sent: %2 records in %3")
                        .arg(listName(), DisplayText::number(sent), DisplayText::duration(ms)));
        else
            setText(QCoreApplication::translate("LoadProgress", "%1 sent: records %2 to %3 in %4")
                        .arg(listName(), DisplayText::number(m_startPosition), DisplayText::number(m_position - 1),
                             DisplayText::duration(ms)));
    }
    // Counted 300, but record 298 was the last: the position is 299 and the count becomes 298, so
    // positionText() reports the end.
    if (last && m_count >= 0 && m_position <= m_count)
        m_count = m_position - 1;   // the table held fewer records than it was counted with
    changed();
}

void LoadProgress::portClosed(bool lost)
{
    if (!m_running)
        return;
    m_running = false;
    m_inRecord = false;
    setText(QCoreApplication::translate("LoadProgress", "%1 stopped at record %2%3 after %4: the port was %5")
                .arg(listName(), DisplayText::number(m_position), ofCount(),
                     DisplayText::duration(m_clock.elapsedMs() - m_startMs),
                     lost ? QCoreApplication::translate("LoadProgress", "disconnected")
                          : QCoreApplication::translate("LoadProgress", "closed")));
    changed();
}

void LoadProgress::backToFirst()
{
    m_position = 1;
    m_running = false;
    m_inRecord = false;
    setText(QCoreApplication::translate("LoadProgress", "%1: back at record 1%2").arg(plural(), ofCount()));
    changed();
}

void LoadProgress::changed()
{
    // A running load's text changes with every request: it is composed when it is shown, from
    // the state it then has (every change of that state comes through here).
    if (m_running) {
        m_runningText = true;
        m_textDue = true;
    }
    if (m_pending)
        return;
    // Set before the call, because a notifier that calls showPending() at once clears it; set
    // afterwards it would stay true and block later notifications.
    m_pending = true;
    if (m_notify)
        m_notify();
}

void LoadProgress::setText(const QString &text)
{
    m_text = text;
    m_textDue = true;
    m_runningText = false;
}

// m_pending stays as it is, so the position and the bar are still updated. While a load runs, its
// next change makes a text due again.
void LoadProgress::dropText()
{
    m_textDue = false;
    m_runningText = false;
}

void LoadProgress::showPending()
{
    m_pending = false;
    m_window.setDataControlText(m_list == List::Voters ? DataControl::Voters : DataControl::Candidates, positionText());
    const bool bar = m_running && m_count > 0;
    // The bar counts finished records: at record 123 of 300 it stands at 122. An unknown or zero
    // count gives no bar.
    if (bar)
        m_window.setProgressBar(qMin(m_position - 1, m_count), m_count);
    else if (m_barShown)
        m_window.setProgressBar(0, 0);
    m_barShown = bar;
    if (m_runningText) {
        m_text = QCoreApplication::translate("LoadProgress", "%1: record %2%3")
                     .arg(plural(), DisplayText::number(m_position), ofCount());
        m_runningText = false;
    }
    // Each text is shown once: a result that another command cleared does not come back.
    if (m_textDue)
        m_window.setPanelText(Panel::Progress, m_text);
    m_textDue = false;
}
