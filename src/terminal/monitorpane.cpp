// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/monitorpane.h"

#include "terminal/trafficmodel.h"

#include <QAction>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Received, sent and the program's notes in their own colours.
class DirectionDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        QColor colour;
        switch (TrafficFormat::Direction(index.data(TrafficModel::DirectionRole).toInt())) {
        case TrafficFormat::Direction::Received: colour = QColor(0, 70, 160); break;
        case TrafficFormat::Direction::Sent: colour = QColor(0, 120, 40); break;
        case TrafficFormat::Direction::Note: colour = QColor(110, 110, 110); break;
        }
        option->palette.setColor(QPalette::Text, colour);
        option->palette.setColor(QPalette::HighlightedText, colour.lighter(250));
    }
};

// The box's text as the view shows it: a line break for each CR LF (and for a CR alone), and one
// after every `columns` characters of a longer line, as a terminal wraps. `column` is where the
// view's last line stands, before and after. Short lines keep the view cheap: a change to the text
// lays out its last line again, never a whole run of text without a CR (the voter exchange's
// "Verified ..." texts have none).
QString viewText(QStringView boxText, int columns, int &column)
{
    QString out;
    out.reserve(boxText.size() + boxText.size() / qMax(columns, 1) + 1);
    for (qsizetype i = 0; i < boxText.size(); ++i) {
        const QChar c = boxText.at(i);
        if (c == QLatin1Char('\r')) {
            out += QLatin1Char('\n');
            column = 0;
            if (i + 1 < boxText.size() && boxText.at(i + 1) == QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (column >= columns) {
            out += QLatin1Char('\n');
            column = 0;
        }
        out += c;
        ++column;
    }
    return out;
}

}   // namespace

MonitorPane::MonitorPane(QWidget *parent) : QDockWidget(tr("Monitor"), parent)
{
    setObjectName(QStringLiteral("dckMonitor"));
    // Shown and hidden through View > Monitor Pane only, always at the bottom.
    setFeatures(QDockWidget::NoDockWidgetFeatures);
    setAllowedAreas(Qt::BottomDockWidgetArea);

    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->setSpacing(2);

    auto *top = new QHBoxLayout;
    m_tabs = new QTabBar(body);
    m_tabs->setObjectName(QStringLiteral("tabMonitor"));
    m_tabs->addTab(tr("Terminal"));
    m_tabs->addTab(tr("Traffic"));
    m_tabs->addTab(tr("Status"));
    m_tabs->setAccessibleName(tr("Monitor views"));
    m_tabs->setDrawBase(false);
    top->addWidget(m_tabs);
    top->addStretch(1);
    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(2);
    top->addLayout(m_buttons);
    layout->addLayout(top);

    m_stack = new QStackedWidget(body);
    m_terminal = new QPlainTextEdit(m_stack);
    m_terminal->setObjectName(QStringLiteral("txtMonitor"));
    m_terminal->setReadOnly(true);           // typed keys go to the port through the window's filter
    m_terminal->setUndoRedoEnabled(false);   // it only shows; no history of its updates
    m_terminal->setFocusPolicy(Qt::StrongFocus);
    // Wrapped by refreshTerminal at the columns that fit (see viewText), not by the widget.
    m_terminal->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_terminal->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_terminal->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_terminal->viewport()->installEventFilter(this);
    m_terminal->setToolTip(tr("Terminal: what the line shows; keys typed here are sent"));
    m_terminal->setAccessibleName(tr("Terminal view"));
    m_terminal->setAccessibleDescription(tr("What the line shows; keys typed here are sent to the unit"));

    m_traffic = new QTableView(m_stack);
    m_traffic->setObjectName(QStringLiteral("tblTraffic"));
    m_traffic->setAccessibleName(tr("Traffic view"));
    m_traffic->setItemDelegate(new DirectionDelegate(m_traffic));
    m_traffic->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_traffic->setWordWrap(false);
    m_traffic->setShowGrid(false);
    m_traffic->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_traffic->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_traffic->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // One fixed row height and fixed columns: adding rows measures nothing.
    QHeaderView *rows = m_traffic->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(m_traffic->fontMetrics().height() + 2);
    // Fixed columns as wide as the longest entry: a long line is scrolled to, never cut.
    QHeaderView *columns = m_traffic->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Fixed);
    columns->setStretchLastSection(false);
    m_traffic->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_traffic->installEventFilter(this);   // shown and put away: see trafficShown()

    m_statusView = new QListWidget(m_stack);
    m_statusView->setObjectName(QStringLiteral("lstStatusLog"));
    m_statusView->setAccessibleName(tr("Status texts"));
    m_statusView->setToolTip(tr("The last %1 status texts, with their times").arg(StatusKept));
    m_statusView->setSelectionMode(QAbstractItemView::ExtendedSelection);

    m_stack->addWidget(m_terminal);
    m_stack->addWidget(m_traffic);
    m_stack->addWidget(m_statusView);
    layout->addWidget(m_stack, 1);
    setWidget(body);

    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        m_stack->setCurrentIndex(index);
        if (index == 0)
            refreshTerminal();
        else if (index == 2)
            refreshStatusLog();
        else if (m_followTraffic)
            m_traffic->scrollToBottom();
    });
}

MonitorPane::~MonitorPane() = default;

void MonitorPane::setTrafficModel(TrafficModel *traffic)
{
    if (m_trafficModel)
        m_trafficModel->disconnect(this);
    m_trafficModel = traffic;
    setTrafficViewModel(nullptr);
    if (!traffic)
        return;
    trafficShown(m_traffic->isVisible());
    connect(traffic, &QAbstractItemModel::headerDataChanged, this, [this, traffic] {
        if (m_traffic->model())
            trafficFormChanged(traffic->hex());
    });
    // Follow the newest entry while the view is at its end; stay put while the operator reads back.
    connect(traffic, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
        const QScrollBar *bar = m_traffic->verticalScrollBar();
        m_followTraffic = bar->value() >= bar->maximum();
    });
    connect(traffic, &QAbstractItemModel::rowsInserted, this, [this] {
        if (m_followTraffic && !m_traffic->isHidden())
            m_traffic->scrollToBottom();
    });
}

void MonitorPane::setTrafficViewModel(TrafficModel *model)
{
    // The view makes a selection model for each model and leaves the old one to its owner.
    QItemSelectionModel *old = m_traffic->selectionModel();
    m_traffic->setModel(model);
    if (old && old->parent() == m_traffic && old != m_traffic->selectionModel())
        old->deleteLater();
    if (!model)
        return;
    const QFontMetrics fm(m_traffic->font());
    m_traffic->setColumnWidth(TrafficModel::TimeColumn, fm.horizontalAdvance(QStringLiteral("00:00:00.000")) + 12);
    m_traffic->setColumnWidth(TrafficModel::DirectionColumn, fm.horizontalAdvance(tr("Dir")) + 14);
    trafficFormChanged(model->hex());
}

void MonitorPane::trafficShown(bool shown)
{
    if (!m_trafficModel)
        return;
    const bool attached = m_traffic->model() == m_trafficModel;
    if (shown && !attached) {
        // It followed the newest entry when it was put away: it shows the newest again.
        setTrafficViewModel(m_trafficModel);
        m_followTraffic = true;
        m_traffic->scrollToBottom();
    } else if (!shown && attached && m_followTraffic && !m_traffic->selectionModel()->hasSelection()
               && !m_traffic->currentIndex().isValid()) {
        // Out of sight and following the newest entry, the view has nothing to keep: without its
        // model it does not lay out the rows the ring adds and drops at every commit. One that the
        // operator scrolled back in, or in which a row is chosen, keeps its place.
        setTrafficViewModel(nullptr);
    }
}

void MonitorPane::terminalTextChanged()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(TerminalRefreshMs, this, [this] {
        m_refreshPending = false;
        if (!m_scheduler) {
            refreshTerminal();
            return;
        }
        m_refreshDue = true;
        m_scheduler();
    });
}

void MonitorPane::refreshNow()
{
    m_refreshDue = false;
    refreshTerminal();
}

int MonitorPane::terminalColumns() const
{
    // A character's advance is fractional: measured over a run, so the columns fit the width.
    const QString run(64, QLatin1Char('M'));
    const qreal charWidth = qMax<qreal>(1, QFontMetricsF(m_terminal->font()).horizontalAdvance(run) / run.size());
    const qreal room =
        m_terminal->viewport()->width() - 2 * m_terminal->document()->documentMargin() - m_terminal->cursorWidth() - 1;
    return qMax(MinTerminalColumns, int(room / charWidth));
}

bool MonitorPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_traffic && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        trafficShown(event->type() == QEvent::Show);
    // A new width wraps the text at the new column count, drawn afresh.
    if (watched == m_terminal->viewport() && event->type() == QEvent::Resize && terminalColumns() != m_columns) {
        m_shownText.clear();
        if (!m_refreshPending) {
            m_refreshPending = true;
            QTimer::singleShot(0, this, [this] {
                m_refreshPending = false;
                refreshTerminal();
            });
        }
    }
    return QDockWidget::eventFilter(watched, event);
}

void MonitorPane::refreshTerminal()
{
    if (isHidden() || m_stack->currentWidget() != m_terminal || !m_readBox)
        return;   // brought up to date when it is shown again
    const QString boxText = m_readBox();
    if (boxText == m_shownText)
        return;
    // The box mostly grows at its end: add what is new; anything else (the cut of its oldest
    // text, a backspace, a new width) shows it afresh.
    if (!m_shownText.isEmpty() && boxText.startsWith(m_shownText) && !m_shownText.endsWith(QLatin1Char('\r'))) {
        QTextCursor end(m_terminal->document());
        end.movePosition(QTextCursor::End);
        end.insertText(viewText(QStringView(boxText).mid(m_shownText.size()), m_columns, m_column));
    } else {
        m_columns = terminalColumns();
        m_column = 0;
        m_terminal->setPlainText(viewText(boxText, m_columns, m_column));
    }
    m_shownText = boxText;
    m_terminal->moveCursor(QTextCursor::End);
    m_terminal->ensureCursorVisible();
}

void MonitorPane::addCommandButton(QAction *action, const QString &text, const QString &objectName)
{
    auto *button = new QToolButton(widget());
    button->setObjectName(objectName);
    button->setText(text);
    button->setToolTip(action->text().remove(QLatin1Char('&')));
    button->setAutoRaise(true);
    button->setCheckable(action->isCheckable());
    auto sync = [button, action] {
        button->setEnabled(action->isEnabled());
        button->setChecked(action->isChecked());
    };
    sync();
    connect(action, &QAction::changed, button, sync);
    connect(button, &QToolButton::clicked, action, [action, sync] {
        action->trigger();
        sync();
    });
    m_buttons->addWidget(button);
}

void MonitorPane::addLinePanel(QWidget *panel, int stretch)
{
    panel->setParent(widget());
    auto *row = static_cast<QHBoxLayout *>(m_buttons->parent());
    row->insertWidget(row->indexOf(m_buttons), panel, stretch);
}

void MonitorPane::trafficFormChanged(bool hex)
{
    // Each column is as wide as the longest entry can be (MaxEntryBytes bytes, a shown byte at
    // most four characters "<E9>", a hex byte three "E9 "), so a row is scrolled to, never cut.
    const QFontMetrics fm(m_traffic->font());
    const int chars = TrafficModel::MaxEntryBytes;
    m_traffic->setColumnWidth(TrafficModel::BytesColumn,
                              fm.horizontalAdvance(QLatin1Char('M')) * chars * (hex ? 3 : 4) + 12);
    m_traffic->setColumnWidth(TrafficModel::TextColumn, fm.horizontalAdvance(QLatin1Char('M')) * chars * 4 + 12);
    m_traffic->setColumnHidden(TrafficModel::TextColumn, !hex);
}

void MonitorPane::noteStatus(const QString &text)
{
    const QString shown = text.trimmed();
    if (shown.isEmpty() || shown == QLatin1String("Status:"))
        return;
    // The same text with other numbers (seconds waited, the record in hand) is one entry.
    const auto shape = [](const QString &t) {
        QString out;
        for (QChar c : t)
            out += c.isDigit() ? QChar(QLatin1Char('0')) : c;
        return out;
    };
    if (!m_statusLog.empty() && shape(m_statusLog.back().text) == shape(shown)) {
        m_statusLog.back().text = shown;
    } else {
        // The local time only for a new entry: reading it looks at the time zone file each time.
        m_statusLog.push_back({QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), shown});
        if (int(m_statusLog.size()) > StatusKept)
            m_statusLog.pop_front();
    }
    if (!m_statusStale) {
        m_statusStale = true;
        QTimer::singleShot(TerminalRefreshMs, this, [this] { refreshStatusLog(); });
    }
}

QStringList MonitorPane::statusLog() const
{
    QStringList lines;
    for (const StatusEntry &e : m_statusLog)
        lines << e.time + QStringLiteral("  ") + e.text;
    return lines;
}

void MonitorPane::refreshStatusLog()
{
    if (isHidden() || m_stack->currentWidget() != m_statusView)
        return;   // brought up to date when it is shown
    m_statusStale = false;
    const QStringList lines = statusLog();
    m_statusView->clear();
    m_statusView->addItems(lines);
    for (int i = 0; i < m_statusView->count(); ++i)
        m_statusView->item(i)->setToolTip(lines[i]);
    m_statusView->scrollToBottom();
}

void MonitorPane::showView(View view)
{
    m_tabs->setCurrentIndex(view == View::Terminal ? 0 : view == View::Traffic ? 1 : 2);
}

MonitorPane::View MonitorPane::currentView() const
{
    switch (m_tabs->currentIndex()) {
    case 0: return View::Terminal;
    case 1: return View::Traffic;
    default: return View::Status;
    }
}

void MonitorPane::setPaneVisible(bool visible)
{
    setVisible(visible);
    if (visible)
        setPaneHeight(m_height);
}

bool MonitorPane::paneVisible() const
{
    return !isHidden();
}

void MonitorPane::setPaneHeight(int pixels)
{
    if (pixels <= 0)
        return;
    m_height = pixels;
    if (auto *window = qobject_cast<QMainWindow *>(parentWidget()); window && !isHidden())
        window->resizeDocks({this}, {pixels}, Qt::Vertical);
}

int MonitorPane::paneHeight() const
{
    return isHidden() ? m_height : height();
}

void MonitorPane::showEvent(QShowEvent *event)
{
    QDockWidget::showEvent(event);
    refreshTerminal();
    refreshStatusLog();
}
