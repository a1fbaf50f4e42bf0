// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "terminal/monitorview.h"

#include <QDockWidget>
#include <QString>
#include <deque>
#include <functional>

class QAction;
class QHBoxLayout;
class QPlainTextEdit;
class QListWidget;
class QStackedWidget;
class QTabBar;
class QTableView;
class TrafficModel;

// The monitor pane, a dock at the bottom of the main window with two views of the line:
// - "Terminal" (txtMonitor): the terminal box's text as it grows, with a line break where the text
//   has CR LF, and longer lines wrapped at the columns that fit, as a terminal does. Keys typed
//   there are the window's to handle (it filters them as for the box).
// - "Traffic" (tblTraffic): a view on the traffic ring, one line per entry, received and sent in
//   their own colours. It follows the newest entry while it is scrolled to the end.
// Both views cost what is visible: the ring commits at most ~30 times a second, rows have one fixed
// height, and the terminal view is brought up to date at most 5 times a second and only while shown.
class MonitorPane : public QDockWidget, public MonitorView
{
    Q_OBJECT
public:
    static constexpr int TerminalRefreshMs = 200;
    static constexpr int MinTerminalColumns = 20;   // the terminal view wraps at no fewer

    static constexpr int DefaultHeight = 200;

    explicit MonitorPane(QWidget *parent = nullptr);
    ~MonitorPane() override;

    // The traffic view shows this ring.
    void setTrafficModel(TrafficModel *traffic);

    QPlainTextEdit *terminalView() const { return m_terminal; }
    QTableView *trafficView() const { return m_traffic; }

    // Where the terminal view reads the box's text (at its refresh, so the box's text is not
    // shared, and copied on its next change, at every change).
    void setTerminalText(std::function<QString()> boxText) { m_readBox = std::move(boxText); }
    // The terminal box's text changed; the view follows shortly (when it is shown).
    void terminalTextChanged();
    // The view's refresh, once due, waits for `due` to be answered by refreshNow() (the window's
    // screen tick, so the view is laid out with everything else). Without one it refreshes itself.
    void setRefreshScheduler(std::function<void()> due) { m_scheduler = std::move(due); }
    bool refreshDue() const { return m_refreshDue; }
    void refreshNow();

    // A button of the pane's tool row that runs a command of the View menu.
    void addCommandButton(QAction *action, const QString &text, const QString &objectName);
    // A panel of the line's state (the device, the modem lines, the byte counts) in the tool row,
    // between the tabs and the buttons.
    void addLinePanel(QWidget *panel, int stretch);

    // The Status view: the last StatusKept status texts of the window, each with its time. A text
    // that differs from the last one only in its numbers (a clock, a record count) replaces it.
    static constexpr int StatusKept = 50;
    void noteStatus(const QString &text);
    QStringList statusLog() const;   // "12:03:11  text", oldest first

    // In hex, the traffic view shows the text form beside the hex.
    void trafficFormChanged(bool hex);

    enum class View {
        Terminal,
        Traffic,
        Status
    };
    void showView(View view);
    View currentView() const;

    // MonitorView
    void setPaneVisible(bool visible) override;
    bool paneVisible() const override;
    void setPaneHeight(int pixels) override;
    int paneHeight() const override;

    // The characters a line of the terminal view holds at its width.
    int terminalColumns() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshTerminal();
    void refreshStatusLog();
    void setTrafficViewModel(TrafficModel *model);
    void trafficShown(bool shown);

    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_stack = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    QPlainTextEdit *m_terminal = nullptr;
    QTableView *m_traffic = nullptr;
    TrafficModel *m_trafficModel = nullptr;   // the view's model while it is on screen
    std::function<QString()> m_readBox;
    std::function<void()> m_scheduler;
    bool m_refreshDue = false;
    QString m_shownText;   // the box's text the view shows
    bool m_refreshPending = false;
    int m_columns = MinTerminalColumns;   // the view's wrap column, as last drawn
    int m_column = 0;                     // characters on the view's last line
    int m_height = DefaultHeight;
    bool m_followTraffic = true;
    QListWidget *m_statusView = nullptr;
    struct StatusEntry
    {
        QString time;
        QString text;
    };
    std::deque<StatusEntry> m_statusLog;
    bool m_statusStale = false;
};
