// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/controls.h"

#include <QString>
#include <functional>

class Clock;
class WindowControls;

// Where a voter or candidate load stands. The status bar's "Progress" panel shows
// "Voters: record 123 of 300" with a progress bar while a load runs, and at its end
// "Voter list sent: 300 records in 4.9 s", or how far it came when the port was closed or lost;
// the list's data control shows the position of its recordset ("Voter 123 of 300").
//
// A load starts at the first request answered while none runs and ends with the end marker after
// the last record, or when the port closes. The exchange engine reports what happens; the texts
// are shown at the screen's next update (ViewUpdates), never while a line is in hand.
class LoadProgress
{
public:
    enum class List {
        Voters,
        Candidates
    };

    LoadProgress(List list, WindowControls &window, const Clock &clock);

    // The table's records, read when the list is chosen; -1 when unknown.
    void setRecordCount(int count);
    int recordCount() const { return m_count; }

    // The exchange answered a request of the record in hand.
    void requestAnswered();
    // A verified echo ended the record in hand; last: the table has no record left.
    void recordEnded(bool last);
    // The port was closed (lost: the device went away); a load that runs stops there.
    void portClosed(bool lost);
    // The recordset is back at its first record (Send Again from the First Record).
    void backToFirst();

    // A load runs: a request was answered, and the load has not ended (the last record, the port
    // closed or lost, the list sent again).
    bool running() const { return m_running; }
    // A request of the record in hand was answered and the record has not ended yet.
    bool inRecord() const { return m_inRecord; }

    QString singular() const;       // "Voter"
    QString plural() const;         // "Voters"
    QString positionText() const;   // "Voter 123 of 300"

    // The text last composed is not to be shown any more (another command started).
    void dropText();

    // Told when a load starts (the first request answered while none ran).
    void setStartNotifier(std::function<void()> started) { m_started = std::move(started); }

    // The screen's update tick.
    void setPendingNotifier(std::function<void()> notifier) { m_notify = std::move(notifier); }
    bool hasPending() const { return m_pending; }
    void showPending();

private:
    void changed();
    void setText(const QString &text);
    QString listName() const;   // "Voter list"
    QString ofCount() const;    // " of 300", or nothing when the count is unknown

    List m_list;
    WindowControls &m_window;
    const Clock &m_clock;
    int m_count = -1;
    int m_position = 1;
    bool m_running = false;
    bool m_inRecord = false;
    int m_startPosition = 1;
    qint64 m_startMs = 0;
    QString m_text;               // what the "Progress" panel is to show
    bool m_textDue = false;       // m_text has not been shown yet
    bool m_runningText = false;   // m_text is to be the running load's, composed when shown
    bool m_barShown = false;
    bool m_pending = false;
    std::function<void()> m_notify;
    std::function<void()> m_started;
};
