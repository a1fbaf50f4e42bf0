// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainwindow.h"

#include "app/gridview.h"
#include "app/qtprompter.h"
#include "app/terminalsession.h"
#include "central/centraldialog.h"
#include "common/clock.h"
#include "common/controls.h"
#include "common/language.h"
#include "common/steptrap.h"
#include "common/version.h"
#include "config/propertiesdialog.h"
#include "config/settingsstore.h"
#include "database/electiondatabase.h"
#include "dataio/boothboardview.h"
#include "dataio/importdialog.h"
#include "dataio/reportviewer.h"
#include "exchange/viewupdates.h"
#include "modem/frmcancelsend.h"
#include "serial/linestatus.h"
#include "serial/qserialportdevice.h"
#include "terminal/monitorpane.h"
#include "terminal/textbox.h"
#include "terminal/trafficrecorder.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

namespace {

// Design positions are in twips; 15 twips make one pixel at 96 dots per inch.
constexpr int tw(int twips)
{
    return twips / 15;
}

// The text of the hidden terminal box is kept as a string (exact CR LF pairs, exact length);
// the widget is refreshed from it shortly after a change (at most 5 times a second while the text
// keeps changing), and the monitor pane's terminal view is told of every change. While the widget
// is hidden (as the window has it) nothing is laid out: it is brought up to date when it is shown.
class PlainTextBox : public StringTextBox
{
public:
    PlainTextBox(QPlainTextEdit *widget, MonitorPane *monitor) : m_widget(widget), m_monitor(monitor)
    {
        m_refresh.setSingleShot(true);
        m_refresh.setInterval(200);
        QObject::connect(&m_refresh, &QTimer::timeout, widget, [this] { refresh(); });
    }
    void setText(const QString &t) override
    {
        StringTextBox::setText(t);
        changed();
    }
    void replaceSelection(const QString &t) override
    {
        StringTextBox::replaceSelection(t);
        changed();
    }

    // Shows the current text in the widget if it is visible and not up to date.
    void refresh()
    {
        if (!m_stale || !m_widget->isVisible())
            return;
        m_stale = false;
        m_widget->setPlainText(text());
        m_widget->moveCursor(QTextCursor::End);
    }

private:
    void changed()
    {
        m_stale = true;
        if (!m_refresh.isActive())
            m_refresh.start();
        m_monitor->terminalTextChanged();
    }

    QPlainTextEdit *m_widget;
    MonitorPane *m_monitor;
    QTimer m_refresh;
    bool m_stale = false;
};

// A picture that runs a command when clicked.
class ClickLabel : public QLabel
{
public:
    std::function<void()> onClick;
    using QLabel::QLabel;

protected:
    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (onClick)
            onClick();
    }
};

// A status panel whose text, when it is wider than the panel, ends in "…"; its tool tip then
// shows the whole text (and otherwise the panel's own tip).
class ElidingLabel : public QLabel
{
public:
    using QLabel::QLabel;

    bool elided() const { return fontMetrics().horizontalAdvance(text()) > contentsRect().width() - 2 * margin() - 4; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (!elided()) {
            QLabel::paintEvent(event);
            return;
        }
        QFrame::paintEvent(event);   // NOLINT(bugprone-parent-virtual-call): the frame; the text comes below
        QPainter painter(this);
        const QRect box = contentsRect().adjusted(margin() + 2, 0, -margin() - 2, 0);
        painter.setPen(palette().windowText().color());
        painter.drawText(box, int(Qt::AlignLeft | Qt::AlignVCenter),
                         fontMetrics().elidedText(text(), Qt::ElideRight, box.width()));
    }
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::ToolTip && elided()) {
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
            return true;
        }
        return QLabel::event(event);
    }
};

// The place of a status panel in the status bar: the bar gives it its width, once (fixed, or the
// room the fixed ones leave), and the panel fills it. A new text repaints the panel and lays out
// nothing: a label's size hint changes with its text, and a label in the bar's layout would have
// the whole bar laid out again for every text.
class PanelPlace : public QWidget
{
public:
    explicit PanelPlace(QWidget *parent) : QWidget(parent) {}
    void setPanel(QLabel *panel)
    {
        m_panel = panel;
        m_height = panel->sizeHint().height();
    }
    QSize sizeHint() const override { return {minimumWidth(), m_height}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        if (m_panel)
            m_panel->setGeometry(rect());
    }

private:
    QLabel *m_panel = nullptr;
    int m_height = 0;
};

// The commands' keyboard shortcuts. A command with Ctrl+letter also answers Ctrl+Shift+letter:
// in the terminal views every Ctrl+letter goes to the unit (a control character), and the
// command is reached there with Shift.
QList<QKeySequence> shortcutsOf(Command c)
{
    const auto both = [](Qt::Key key) {
        return QList<QKeySequence>{QKeySequence(Qt::CTRL | key), QKeySequence(Qt::CTRL | Qt::SHIFT | key)};
    };
    switch (c) {
    case Command::OpenLog: return both(Qt::Key_O);
    case Command::Import: return both(Qt::Key_I);
    case Command::SendText: return both(Qt::Key_T);
    case Command::FileExit: return both(Qt::Key_Q);
    case Command::KeyboardHelp: return {QKeySequence(Qt::Key_F1)};
    default: return {};
    }
}

// The keyboard comes back to the main window whenever a dialog or window of the program closes
// (a file's transmission ends with its cancel window, a message box or a dialog is closed), and
// there to the control that had it last.
class FocusKeeper : public QObject
{
public:
    explicit FocusKeeper(QWidget *window) : QObject(window), m_window(window)
    {
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            if (now && now->window() == m_window)
                m_last = now;
        });
    }
    QWidget *lastFocus() const { return m_last; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() == QEvent::Hide || event->type() == QEvent::Close) && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            // Menus and other pop-ups give the keyboard back by themselves.
            const Qt::WindowType type = w->windowType();
            if (w != m_window && w->isWindow() && type != Qt::Popup && type != Qt::ToolTip && belongsToWindow(w))
                QTimer::singleShot(0, this, [this] { takeBack(); });
        }
        return false;
    }

private:
    bool belongsToWindow(const QWidget *w) const
    {
        for (const QObject *o = w->parent(); o; o = o->parent()) {
            if (o == m_window)
                return true;
        }
        return false;
    }
    void takeBack()
    {
        if (!m_window->isVisible() || QApplication::activeModalWidget() || QApplication::activePopupWidget())
            return;
        // Another window of the program still up and active keeps the keyboard.
        if (QWidget *active = QApplication::activeWindow(); active && active != m_window && active->isVisible())
            return;
        m_window->raise();
        m_window->activateWindow();
        QWidget *target = m_last && m_last->isVisible() && m_last->window() == m_window ? m_last.data() : m_window;
        target->setFocus(Qt::ActiveWindowFocusReason);
    }

    QWidget *m_window;
    QPointer<QWidget> m_last;
};

QPixmap indicatorPixmap(const QColor &colour)
{
    QPixmap pix(32, 32);
    pix.fill(Qt::transparent);
    QPainter painter(&pix);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawEllipse(3, 3, 26, 26);
    return pix;
}

QStyle::StandardPixmap buttonIcon(Command c)
{
    switch (c) {
    case Command::OpenLog: return QStyle::SP_DialogOpenButton;
    case Command::CloseLog: return QStyle::SP_DialogCloseButton;
    case Command::Dial: return QStyle::SP_ArrowUp;
    case Command::HangUp: return QStyle::SP_BrowserStop;
    case Command::Properties: return QStyle::SP_FileDialogDetailedView;
    case Command::SendText: return QStyle::SP_ArrowRight;
    default: return QStyle::SP_CustomBase;
    }
}

// The menus of the menu bar: their names, captions and items in order; a separator is given by its
// name in place of a command.
struct MenuEntry
{
    std::optional<Command> command;
    const char *separator = nullptr;
};

struct MenuDef
{
    const char *name;
    const char *caption;
    std::vector<MenuEntry> entries;
};

const std::vector<MenuDef> &menuLayout()
{
    static const std::vector<MenuDef> menus = {
        {"mnuFile",
         QT_TRANSLATE_NOOP("MainWindow", "&File"),
         {{Command::OpenLog},
          {Command::CloseLog},
          {Command::Import},
          {Command::SaveCopy},
          {{}, "M3"},
          {Command::SendText},
          {{}, "Bar2"},
          {Command::FileExit}}},
        {"mnuPort",
         QT_TRANSLATE_NOOP("MainWindow", "&CommPort"),
         {{Command::PortOpen}, {{}, "MBar1"}, {Command::Properties}}},
        {"mnuMSComm",
         QT_TRANSLATE_NOOP("MainWindow", "&MSComm"),
         {{Command::InputLen},
          {Command::RThreshold},
          {Command::SThreshold},
          {Command::ParityReplace},
          {Command::DTREnable},
          {{}, "Bar3"},
          {Command::CDHolding},
          {Command::CTSHolding},
          {Command::DSRHolding}}},
        {"mnuCall", QT_TRANSLATE_NOOP("MainWindow", "C&all"), {{Command::Dial}, {Command::HangUp}}},
        {"mnuDataBase",
         QT_TRANSLATE_NOOP("MainWindow", "&Database"),
         {{Command::Voters},
          {Command::Candidates},
          {Command::Results},
          {{}, "Bar4"},
          {Command::SendAgain},
          {Command::AbandonResults},
          {Command::StartNewCollection},
          {{}, "MBar2"},
          {Command::PrepareResults},
          {Command::ResultsReport},
          {Command::CertifyResults},
          {Command::UncertifyResults},
          {Command::Central}}},
        {"mnuView",
         QT_TRANSLATE_NOOP("MainWindow", "&View"),
         {{Command::MonitorPane},
          {Command::BoothBoard},
          {{}, "VBar1"},
          {Command::TrafficHex},
          {Command::TrafficClear},
          {Command::TrafficSaveAs},
          {{}, "VBar2"},
          {Command::TrafficFile}}},
        {"mnuHelp",
         QT_TRANSLATE_NOOP("MainWindow", "&Help"),
         {{Command::KeyboardHelp}, {{}, "HBar1"}, {Command::About}}},
    };
    return menus;
}

}   // namespace

struct MainWindow::Impl
{
    // The widgets, by the controls they stand for.
    std::array<QAction *, CommandCount> items{};     // menu items
    std::array<QAction *, CommandCount> buttons{};   // tool bar buttons, where the command has one
    std::array<QLabel *, PanelCount> panels{};
    std::array<QWidget *, PanelCount> panelPlaces{};
    std::array<int, PanelCount> panelWidths{};   // a fixed panel's width for its usual texts (0: the rest)
    // The panels' texts as set; the panels show them at the screen's update, at most
    // PanelsPerSecond times a second and only when a text has changed.
    static constexpr int PanelShowMs = 200;
    std::array<QString, PanelCount> panelTexts{};
    bool panelsChanged = false;   // a text differs from what its panel shows
    bool panelsDue = false;       // and the panels may show it at the next update
    QTimer panelTimer;
    QElapsedTimer panelClock;
    qint64 panelsShownAt = -PanelShowMs;
    bool panelsAtUpdates = false;   // the screen's update shows them (from load() on)
    QProgressBar *progressBar = nullptr;
    bool lineStatusPending = false;   // the line's state changed since the panels showed it
    QLabel *devicePanel = nullptr;
    QLabel *linesPanel = nullptr;
    QLabel *countsPanel = nullptr;
    MonitorPane *monitor = nullptr;
    BoothBoardView *booths = nullptr;
    std::array<QLineEdit *, 5> boxes{};
    // Header box texts written by the exchanges, shown at the screen's next update: a box
    // repainted at once would be repainted inside the short yield before the next reply.
    std::array<std::optional<QString>, 5> boxTexts{};
    bool boxTextsPending = false;
    std::array<GridView *, 3> grids{};
    std::array<QLabel *, 3> dataControls{};
    std::array<QTimer *, 3> timers{};
    QToolBar *toolBar = nullptr;
    QFrame *frame1 = nullptr;
    ClickLabel *imgConnected = nullptr;
    ClickLabel *imgNotConnected = nullptr;
    QPlainTextEdit *txtTerm = nullptr;
    QWidget *central = nullptr;
    bool ended = false;

    std::unique_ptr<QtPrompter> ownPrompter;
    std::unique_ptr<SystemClock> ownClock;
    std::unique_ptr<SettingsStore> ownSettings;
    Prompter *prompter = nullptr;
    Clock *clock = nullptr;
    SettingsStore *settings = nullptr;
    std::unique_ptr<PlainTextBox> box;
    std::unique_ptr<FrmCancelSend> cancelSend;
    std::unique_ptr<PropertiesDialogEditor> propertiesEditor;
    std::unique_ptr<TerminalSession> session;
    std::map<Notices::Topic, QMessageBox *> notices;
    FocusKeeper *focus = nullptr;
    QDialog *keyboardHelp = nullptr;
    QMessageBox *about = nullptr;
    std::array<QString, 5> boxWarnings{};
    // The results collection's hold: a bar under the header boxes, with its Start a New
    // Collection button.
    QFrame *holdBar = nullptr;
    QLabel *holdText = nullptr;
};

MainWindow::MainWindow(QWidget *parent) : MainWindow(Services{}, parent) {}

MainWindow::MainWindow(Services services, QWidget *parent) : QMainWindow(parent), d(std::make_unique<Impl>())
{
    setObjectName(QStringLiteral("frmTerminal"));
    setWindowTitle(applicationTitle());
    resize(tw(7155), tw(4935));

    if (!services.prompter) {
        d->ownPrompter = std::make_unique<QtPrompter>(this);
        services.prompter = d->ownPrompter.get();
    }
    if (!services.clock) {
        d->ownClock = std::make_unique<SystemClock>();
        services.clock = d->ownClock.get();
    }
    if (!services.settings) {
        d->ownSettings = std::make_unique<SettingsStore>();
        services.settings = d->ownSettings.get();
    }
    if (!services.device)
        services.device = std::make_unique<QSerialPortDevice>();
    d->prompter = services.prompter;
    d->clock = services.clock;
    d->settings = services.settings;

    buildMenus();
    buildToolBar();
    buildStatusBar();
    buildControls();
    buildTimers();
    buildMonitor();
    buildResultsControls();

    // The views the session's commands show: the terminal box, the transmission's cancel window,
    // the properties dialog and the monitor pane.
    d->box = std::make_unique<PlainTextBox>(d->txtTerm, d->monitor);
    d->monitor->setTerminalText([this] { return d->box->text(); });
    d->cancelSend = std::make_unique<FrmCancelSend>(this);
    d->propertiesEditor = std::make_unique<PropertiesDialogEditor>(this, *d->settings);
    TerminalSession::Options options;
    options.databasePath = services.databasePath;
    options.cancelWindow = d->cancelSend.get();
    options.propertiesEditor = d->propertiesEditor.get();
    options.importDialog = [this] { return std::make_unique<ImportDialog>(*d->prompter, this); };
    options.centralDialog = [this](SettingsStore &store) {
        CentralDialog dialog(store, this);
        return dialog.exec() == QDialog::Accepted;
    };
    options.reportViewer = [this](const QString &databasePath) {
        return std::make_unique<ReportViewer>(*d->prompter, databasePath, this,
                                              [this](const QString &text) { setPanelText(Panel::Status, text); });
    };
    options.monitorView = d->monitor;
    options.notices = this;
    options.windowCommand = [this](Command c) {
        if (c == Command::KeyboardHelp)
            showKeyboardReference();
        else if (c == Command::About)
            showAbout();
    };
    // View > Booths: a dock beside the grids, hidden until asked for.
    d->booths = new BoothBoardView(this);
    addDockWidget(Qt::RightDockWidgetArea, d->booths);
    options.boothBoardDisplay = d->booths;
    d->session = std::make_unique<TerminalSession>(std::move(services.device), *this, *d->box, *d->prompter, *d->clock,
                                                   *d->settings, options);
    d->monitor->setTrafficModel(&d->session->traffic().model());
    d->booths->setModel(&d->session->boothBoard());
    connect(d->booths, &BoothBoardView::closedByOperator, this, [this] { d->session->showBooths(false); });
    wireCommands();
    wireLineStatus();
    d->focus = new FocusKeeper(this);
    load();
}

MainWindow::~MainWindow() = default;

TerminalSession &MainWindow::session()
{
    return *d->session;
}

void MainWindow::buildMenus()
{
    for (const MenuDef &def : menuLayout()) {
        QMenu *menu = menuBar()->addMenu(tr(def.caption));
        menu->setObjectName(QString::fromLatin1(def.name));
        for (const MenuEntry &entry : def.entries) {
            if (!entry.command) {
                menu->addSeparator()->setObjectName(QString::fromLatin1(entry.separator));
                continue;
            }
            const CommandInfo &info = commandInfo(*entry.command);
            QAction *item = menu->addAction(commandCaption(info.command));
            item->setObjectName(QString::fromLatin1(info.menuName));
            item->setEnabled(info.enabledAtStart);
            item->setCheckable(info.checkable);
            item->setShortcuts(shortcutsOf(info.command));
            d->items[size_t(info.command)] = item;
        }
        if (qstrcmp(def.name, "mnuView") == 0)
            buildLanguageMenu(menu);
    }
}

// View > Language: English, Hindi, Marathi or the system's language, kept in the settings and
// taken at the next start (the texts already shown are not made again).
void MainWindow::buildLanguageMenu(QMenu *view)
{
    view->addSeparator()->setObjectName(QStringLiteral("VBar3"));
    QMenu *menu = view->addMenu(tr("Lan&guage"));
    menu->setObjectName(QStringLiteral("mnuLanguage"));
    auto *group = new QActionGroup(menu);
    const QString chosen = Language::codes().contains(d->settings->language()) ? d->settings->language() : QString();
    QStringList choices{QString()};
    choices << Language::codes();
    for (const QString &code : choices) {
        // Each language under its own name, so that an operator finds it whatever is shown now.
        QAction *item = menu->addAction(code.isEmpty() ? tr("&System Language") : Language::nativeName(code));
        item->setObjectName(code.isEmpty() ? QStringLiteral("mnuLanguageSystem")
                                           : QStringLiteral("mnuLanguage_") + code);
        item->setCheckable(true);
        item->setChecked(code == chosen);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, code] {
            if (!d->settings->setLanguage(code)) {
                d->prompter->warn(tr("The language could not be saved in the settings file %1.")
                                      .arg(QDir::toNativeSeparators(d->settings->filePath())));
                return;
            }
            d->prompter->message(tr("The language changes when Kestrun Terminal is started again."),
                                 Prompter::Buttons::Ok, Prompter::Icon::Information, applicationTitle());
        });
    }
}

void MainWindow::buildToolBar()
{
    d->toolBar = addToolBar(tr("Tool bar"));
    d->toolBar->setObjectName(QStringLiteral("tbrToolBar"));
    d->toolBar->setMovable(false);
    d->toolBar->setFixedHeight(tw(390) + 8);
    d->toolBar->setIconSize(QSize(tw(240), tw(240)));
    int count = 0;
    const Command *order = toolBarOrder(&count);
    for (int i = 0; i < count; ++i) {
        const CommandInfo &info = commandInfo(order[i]);
        const QString key = QString::fromLatin1(info.buttonKey);
        const QString tip = commandToolTip(info.command);
        QAction *button = d->toolBar->addAction(style()->standardIcon(buttonIcon(info.command)), tip);
        button->setObjectName(key);
        button->setToolTip(tip);
        button->setEnabled(info.enabledAtStart);
        button->setProperty("key", key);
        d->buttons[size_t(info.command)] = button;
        connect(button, &QAction::triggered, this, [this, key] { buttonClick(key); });
    }
    auto *spacer = new QWidget(d->toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    d->toolBar->addWidget(spacer);

    d->frame1 = new QFrame(d->toolBar);
    d->frame1->setObjectName(QStringLiteral("Frame1"));
    d->frame1->setFrameShape(QFrame::NoFrame);
    d->frame1->setFixedSize(tw(240), tw(240));
    auto makeImage = [this](const QString &name, const QColor &colour) {
        auto *img = new ClickLabel(d->frame1);
        img->setObjectName(name);
        img->setGeometry(0, 0, tw(240), tw(240));
        img->setScaledContents(true);
        img->setPixmap(indicatorPixmap(colour));
        img->setToolTip(tr("Toggles Port"));
        return img;
    };
    d->imgConnected = makeImage(QStringLiteral("imgConnected"), QColor(0, 170, 0));
    d->imgNotConnected = makeImage(QStringLiteral("imgNotConnected"), QColor(200, 0, 0));
    d->imgConnected->setAccessibleName(tr("Port open (click to close it)"));
    d->imgNotConnected->setAccessibleName(tr("Port closed (click to open it)"));
    d->toolBar->addWidget(d->frame1);
    auto *rightMargin = new QWidget(d->toolBar);
    rightMargin->setFixedWidth(tw(120));
    d->toolBar->addWidget(rightMargin);
}

void MainWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("sbrStatus"));
    d->panelClock.start();
    d->panelTimer.setSingleShot(true);
    connect(&d->panelTimer, &QTimer::timeout, this, [this] {
        d->panelsDue = true;
        if (d->panelsAtUpdates)
            d->session->viewUpdates().changed();
        else
            showPanelTexts();
    });
    bar->setSizeGripEnabled(false);
    // "Status" takes the width the others leave, so that its texts are read whole; each other
    // panel is as wide as its longest usual text (a text of another length does not move its
    // neighbours), "Progress" only while it has something to say. A text still too long ends in
    // "…" and shows whole as the tool tip and in the monitor pane's Status view.
    struct PanelDef
    {
        Panel panel;
        const char *text, *tip, *longest;
    };
    const PanelDef panels[] = {
        {Panel::Status, QT_TRANSLATE_NOOP("MainWindow", "Status:"),
         QT_TRANSLATE_NOOP("MainWindow", "Communications Port Status"), nullptr},
        {Panel::Progress, "",
         QT_TRANSLATE_NOOP("MainWindow", "Voter and candidate loads: where they stand, how they ended"),
         QT_TRANSLATE_NOOP("MainWindow", "Candidates: record 88,888 of 88,888")},
        {Panel::Settings, QT_TRANSLATE_NOOP("MainWindow", "Settings:"),
         QT_TRANSLATE_NOOP("MainWindow", "Communications Port Settings"),
         QT_TRANSLATE_NOOP("MainWindow", "Settings: 115200,n,8,1.5")},
        {Panel::ConnectTime, "", QT_TRANSLATE_NOOP("MainWindow", "Connect Time"), "888:88:88"},
        {Panel::Central, "", QT_TRANSLATE_NOOP("MainWindow", "Forwarding to the central results server"),
         QT_TRANSLATE_NOOP("MainWindow", "Central: 8,888 waiting, last sent 88:88:88")},
    };
    for (const PanelDef &p : panels) {
        auto *place = new PanelPlace(bar);
        QLabel *label = new ElidingLabel(tr(p.text), place);
        // What the session wrote (its own words); the label shows it in the operator's language.
        d->panelTexts[size_t(p.panel)] = QString::fromLatin1(p.text);
        label->setObjectName(panelKey(p.panel));
        label->setToolTip(tr(p.tip));
        label->setAccessibleDescription(tr(p.tip));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        place->setPanel(label);
        if (p.longest) {
            d->panelWidths[size_t(p.panel)] = label->fontMetrics().horizontalAdvance(tr(p.longest)) + 12;
            place->setFixedWidth(d->panelWidths[size_t(p.panel)]);
            bar->addPermanentWidget(place, 0);
        } else {
            place->setMinimumWidth(1);
            place->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            bar->addPermanentWidget(place, 1);
        }
        d->panels[size_t(p.panel)] = label;
        d->panelPlaces[size_t(p.panel)] = place;
        // The central panel shows only while forwarding is on, the progress panel while it has a text.
        place->setVisible(p.panel != Panel::Central && p.panel != Panel::Progress);
        if (p.panel == Panel::Progress) {
            d->progressBar = new QProgressBar(bar);
            d->progressBar->setObjectName(QStringLiteral("prgProgress"));
            d->progressBar->setAccessibleName(tr("Load progress"));
            d->progressBar->setFixedWidth(100);
            d->progressBar->setTextVisible(false);
            d->progressBar->hide();
            bar->addPermanentWidget(d->progressBar);
        }
    }
    // The line: the device with its settings, the modem lines, the bytes since the opening. They
    // stand in the monitor pane's tool row, which has the window's width for them.
    auto addPanel = [this](const char *name, const char *tip, bool eliding) {
        QLabel *label = eliding ? new ElidingLabel(this) : new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setToolTip(tr(tip));
        label->setAccessibleDescription(tr(tip));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        return label;
    };
    d->devicePanel = addPanel("Device", QT_TRANSLATE_NOOP("MainWindow", "Device and its settings"), true);
    d->devicePanel->setMinimumWidth(120);
    d->devicePanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    d->linesPanel = addPanel("Lines", QT_TRANSLATE_NOOP("MainWindow", "Modem lines"), false);
    d->linesPanel->setTextFormat(Qt::RichText);
    d->countsPanel =
        addPanel("Counts", QT_TRANSLATE_NOOP("MainWindow", "Bytes received and sent since the port opened"), false);
    // The byte counts change while the line runs: a panel of one fixed size, so that a new count
    // repaints it and lays out nothing.
    const QString widest = QStringLiteral("RX 888,888,888 · TX 888,888,888");
    d->countsPanel->setText(widest);
    d->countsPanel->setFixedSize(d->countsPanel->fontMetrics().horizontalAdvance(widest) + 12,
                                 d->countsPanel->sizeHint().height());
    d->countsPanel->clear();
}

void MainWindow::buildMonitor()
{
    d->monitor = new MonitorPane(this);
    addDockWidget(Qt::BottomDockWidgetArea, d->monitor);
    d->monitor->terminalView()->installEventFilter(this);
    d->monitor->addLinePanel(d->devicePanel, 1);
    d->monitor->addLinePanel(d->linesPanel, 0);
    d->monitor->addLinePanel(d->countsPanel, 0);
    const struct
    {
        Command command;
        const char *text, *name;
    } buttons[] = {
        {Command::TrafficHex, QT_TRANSLATE_NOOP("MainWindow", "Hex"), "cmdTrafficHex"},
        {Command::TrafficClear, QT_TRANSLATE_NOOP("MainWindow", "Clear"), "cmdTrafficClear"},
        {Command::TrafficSaveAs, QT_TRANSLATE_NOOP("MainWindow", "Save As..."), "cmdTrafficSaveAs"},
        {Command::TrafficFile, QT_TRANSLATE_NOOP("MainWindow", "Log to File..."), "cmdTrafficFile"},
    };
    for (const auto &b : buttons)
        d->monitor->addCommandButton(d->items[size_t(b.command)], tr(b.text), QString::fromLatin1(b.name));
}

void MainWindow::wireLineStatus()
{
    LineStatus &status = d->session->lineStatus();
    auto refresh = [this, &status] {
        d->devicePanel->setText(status.deviceText());
        d->devicePanel->setToolTip(status.deviceText());
        d->devicePanel->setAccessibleName(tr("Device: %1").arg(status.deviceText()));
        d->countsPanel->setText(status.countsText());
        d->countsPanel->setAccessibleName(status.countsText().isEmpty()
                                              ? tr("Bytes received and sent: none, the port is closed")
                                              : tr("Bytes received and sent: %1").arg(status.countsText()));
        QString lines;
        QStringList tip;
        bool available = true;
        for (LineStatus::Line line : LineStatus::Lines) {
            const LineStatus::State state = status.state(line);
            const QString name = LineStatus::lineName(line);
            available = available && state != LineStatus::State::NotAvailable;
            const bool on = state == LineStatus::State::On;
            lines += QStringLiteral("<span style=\"color:%1\">%2</span>%3 ")
                         .arg(on ? QStringLiteral("#17a317") : QStringLiteral("#9a9a9a"),
                              on ? QStringLiteral("\u25CF") : QStringLiteral("\u25CB"), name);
            tip << name + (state == LineStatus::State::Closed ? tr(": port closed") : on ? tr(" on") : tr(" off"));
        }
        if (!available) {
            // A pseudo-terminal has no modem lines: nothing to show, and no "off" that would mislead.
            lines = tr("Modem lines: not available");
            tip = QStringList{tr("DTR, RTS, CTS, CD, DSR and RI are not available on this device")};
        }
        d->linesPanel->setText(lines.trimmed());
        d->linesPanel->setToolTip(tip.join(QStringLiteral(", ")));
        // A screen reader reads the lines' states, not the coloured dots.
        d->linesPanel->setAccessibleName(tr("Modem lines: %1").arg(tip.join(QStringLiteral(", "))));
    };
    // An opening, a closing or new settings show at once; the byte counts and the modem lines,
    // which change while the line runs, follow at the screen's update tick, so their repaint never
    // comes between a line's bytes and its answer.
    connect(&status, &LineStatus::changed, this, [this, &status, refresh] {
        if (status.deviceText() != d->devicePanel->text()) {
            d->lineStatusPending = false;
            refresh();
            return;
        }
        d->lineStatusPending = true;
        d->session->viewUpdates().changed();
    });
    d->session->viewUpdates().addSource({[this] { return d->lineStatusPending; },
                                         [this, refresh] {
                                             d->lineStatusPending = false;
                                             refresh();
                                         }});
    refresh();
}

void MainWindow::buildControls()
{
    d->central = new QWidget(this);
    d->central->setObjectName(QStringLiteral("centralArea"));
    setCentralWidget(d->central);
    d->central->installEventFilter(this);   // the monitor pane changes its height, not the window's

    struct Header
    {
        const char *label;
        int labelLeft;
        HeaderBox box;
        int boxLeft, width;
    };
    const Header headers[] = {
        {QT_TRANSLATE_NOOP("MainWindow", "City"), 120, HeaderBox::City, 600, 2172},
        {QT_TRANSLATE_NOOP("MainWindow", "Booth No"), 2880, HeaderBox::Booth, 3720, 852},
        {QT_TRANSLATE_NOOP("MainWindow", "Ward No:"), 4680, HeaderBox::WardNo, 5400, 852},
        {QT_TRANSLATE_NOOP("MainWindow", "No.of Seats"), 6480, HeaderBox::Seats, 7560, 852},
        {QT_TRANSLATE_NOOP("MainWindow", "No.of Cand"), 8640, HeaderBox::Candidates, 9600, 852},
    };
    const int top = tw(120);
    int x = 0;   // right edge of the last control: a label wider than its design place pushes on
    for (const Header &h : headers) {
        auto *label = new QLabel(tr(h.label), d->central);
        const int labelLeft = std::max(tw(h.labelLeft), x + 8);
        const int labelWidth = std::max(tw(h.boxLeft - h.labelLeft), label->sizeHint().width() + 4);
        label->setGeometry(labelLeft, top, labelWidth, tw(288));
        auto *box = new QLineEdit(d->central);
        box->setObjectName(boxName(h.box));
        label->setBuddy(box);
        box->setAccessibleName(tr(h.label).remove(QLatin1Char(':')));
        box->setGeometry(std::max(tw(h.boxLeft), labelLeft + labelWidth), top, tw(h.width), tw(288));
        x = box->geometry().right();
        d->boxes[size_t(h.box)] = box;
    }
    // The two boxes the operator fills say what they are for; typing clears a mark on them.
    d->boxes[size_t(HeaderBox::Seats)]->setPlaceholderText(tr("seats"));
    d->boxes[size_t(HeaderBox::Seats)]->setToolTip(
        tr("The number of seats: sent to the unit when it asks ($11) during a voter load"));
    d->boxes[size_t(HeaderBox::Candidates)]->setPlaceholderText(tr("cands"));
    d->boxes[size_t(HeaderBox::Candidates)]->setToolTip(
        tr("The number of candidates: sent to the unit when it asks ($12) during a voter load"));
    for (HeaderBox b : {HeaderBox::Seats, HeaderBox::Candidates})
        connect(d->boxes[size_t(b)], &QLineEdit::textEdited, this, [this, b] { setBoxWarning(b, QString()); });

    // The data controls over the three tables, in a row below the header boxes: each shows the
    // position of its recordset (they move nothing; the exchanges alone do).
    const int dataTop = top + tw(288) + 6;
    for (DataControl c : {DataControl::Voters, DataControl::Candidates, DataControl::Results}) {
        auto *control = new QLabel(QStringLiteral("Data1"), d->central);
        control->setObjectName(dataControlName(c));
        control->setFrameShape(QFrame::Panel);
        control->setFrameShadow(QFrame::Sunken);
        control->setToolTip(tr("Where the recordset of %1 in election1.mdb stands")
                                .arg(c == DataControl::Voters           ? QStringLiteral("VotersList")
                                         : c == DataControl::Candidates ? QStringLiteral("CandList")
                                                                        : QStringLiteral("ResultsList")));
        control->setGeometry(8 + int(c) * 230, dataTop, 222, control->sizeHint().height() + 4);
        d->dataControls[size_t(c)] = control;
    }

    for (Grid g : {Grid::Voters, Grid::Candidates, Grid::Results}) {
        auto *grid = new GridView(d->central);
        grid->setObjectName(gridName(g));
        d->grids[size_t(g)] = grid;
    }
    d->grids[size_t(Grid::Voters)]->hide();
    d->grids[size_t(Grid::Results)]->hide();

    d->txtTerm = new QPlainTextEdit(d->central);
    d->txtTerm->setObjectName(QStringLiteral("txtTerm"));
    d->txtTerm->setGeometry(tw(6480), tw(2400), tw(252), tw(456));
    d->txtTerm->setLineWrapMode(QPlainTextEdit::NoWrap);
    d->txtTerm->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    d->txtTerm->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    d->txtTerm->hide();
    d->txtTerm->installEventFilter(this);
}

void MainWindow::buildTimers()
{
    struct TimerDef
    {
        WindowTimer timer;
        int interval;
        bool running;
    };
    const TimerDef timers[] = {{WindowTimer::ConnectClock, 1000, true},
                               {WindowTimer::StatusReset, 2000, false},
                               {WindowTimer::ShortYield, 50, false}};
    for (const TimerDef &t : timers) {
        auto *timer = new QTimer(this);
        timer->setObjectName(timerName(t.timer));
        timer->setInterval(t.interval);
        // A coarse timer may fire a little early; the connection clock counts whole seconds.
        timer->setTimerType(Qt::PreciseTimer);
        if (t.running)
            timer->start();
        d->timers[size_t(t.timer)] = timer;
    }
}

// The results collection's controls outside the menus: the Abandon button in the status bar runs
// the menu item's command and is shown only while the command is offered (enabled).
void MainWindow::buildResultsControls()
{
    QAction *abandon = d->items[size_t(Command::AbandonResults)];
    auto *button = new QToolButton(statusBar());
    button->setObjectName(QStringLiteral("cmdAbandon"));
    button->setDefaultAction(abandon);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setText(tr("Abandon"));
    button->setToolTip(tr("Abandon the results collection in progress"));
    button->setVisible(abandon->isEnabled());
    statusBar()->insertPermanentWidget(0, button);
    connect(abandon, &QAction::changed, button, [button, abandon] {
        button->setVisible(abandon->isEnabled());
        button->setText(tr("Abandon"));
    });

    // The hold bar: what stopped the collection and what to do; it holds nothing (not modal) and
    // stays until the operator starts a new collection.
    d->holdBar = new QFrame(d->central);
    d->holdBar->setObjectName(QStringLiteral("fraHold"));
    d->holdBar->setFrameShape(QFrame::StyledPanel);
    d->holdBar->setAutoFillBackground(true);
    QPalette palette = d->holdBar->palette();
    palette.setColor(QPalette::Window, QColor(0xff, 0xf4, 0xc8));
    palette.setColor(QPalette::WindowText, Qt::black);
    d->holdBar->setPalette(palette);
    auto *layout = new QHBoxLayout(d->holdBar);
    layout->setContentsMargins(8, 4, 8, 4);
    d->holdText = new QLabel(d->holdBar);
    d->holdText->setObjectName(QStringLiteral("lblHold"));
    d->holdText->setWordWrap(true);
    d->holdText->setTextFormat(Qt::PlainText);
    layout->addWidget(d->holdText, 1);
    auto *startNew = new QToolButton(d->holdBar);
    startNew->setObjectName(QStringLiteral("cmdStartNewCollection"));
    startNew->setDefaultAction(d->items[size_t(Command::StartNewCollection)]);
    startNew->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(startNew, 0, Qt::AlignVCenter);
    d->holdBar->hide();
}

void MainWindow::showNotice(Topic topic, const QString &text)
{
    if (topic == Topic::ResultsHold) {
        d->holdText->setText(text);
        d->holdText->setToolTip(text);
        if (d->holdBar->isHidden()) {
            d->holdBar->show();
            layoutGrids();
        }
        return;
    }
    QMessageBox *&box = d->notices[topic];
    if (!box) {
        box = new QMessageBox(QMessageBox::Warning, applicationTitle(), text, QMessageBox::Ok, this);
        box->setObjectName(topic == Topic::DatabaseFile ? QStringLiteral("noticeDatabaseFile")
                                                        : QStringLiteral("noticeResultsStore"));
        box->setWindowModality(Qt::NonModal);
    }
    box->setText(text);
    box->show();
}

void MainWindow::clearNotice(Topic topic)
{
    if (topic == Topic::ResultsHold) {
        d->holdText->clear();
        d->holdBar->hide();
        layoutGrids();
        return;
    }
    if (QMessageBox *box = d->notices[topic])
        box->hide();
}

void MainWindow::wireCommands()
{
    TerminalSession &s = *d->session;
    int count = 0;
    const CommandInfo *table = commandTable(&count);
    for (int i = 0; i < count; ++i) {
        const Command c = table[i].command;
        connect(d->items[size_t(c)], &QAction::triggered, this, [&s, c] { s.trigger(c); });
    }
    connect(&s, &TerminalSession::exitRequested, this, &MainWindow::fileExit);
    // A shutdown that waited for pending output ends the program when it has completed.
    connect(&s, &TerminalSession::shutDownCompleted, this, [this] {
        d->ended = true;
        emit ended();
        hide();
        QCoreApplication::exit(0);
    });
    connect(&s, &TerminalSession::centralStatusChanged, this, [this](const QString &text) {
        setPanelText(Panel::Central, text);   // shown while it has a text
    });
    d->imgConnected->onClick = [&s] { s.trigger(Command::PortOpen); };
    d->imgNotConnected->onClick = [&s] { s.trigger(Command::PortOpen); };
    for (WindowTimer t : {WindowTimer::ConnectClock, WindowTimer::StatusReset, WindowTimer::ShortYield})
        connect(d->timers[size_t(t)], &QTimer::timeout, &s, [&s, t] { s.timerTick(t); });
}

void MainWindow::load()
{
    StepTrap trap;   // start-up steps 1 to 5: a failure is ignored
    trap.attempt([&] {
        d->box->setText(QString());
        QPalette palette = d->txtTerm->palette();
        palette.setColor(QPalette::Text, Qt::black);
        d->txtTerm->setPalette(palette);
    });
    trap.attempt([&] { QCoreApplication::setApplicationName(applicationTitle()); });
    trap.attempt([&] { showConnected(false); });
    trap.attempt([&] {
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
        }
    });
    // The grid headers are part of the grid models; the session restores the configuration
    // and opens the database.
    d->session->startUp();
    for (Grid g : {Grid::Voters, Grid::Candidates, Grid::Results})
        d->grids[size_t(g)]->setModel(d->session->grid(g));
    // Each voter row shows its ward and booth (the grid's spare columns 9 and 10) in front.
    d->grids[size_t(Grid::Voters)]->showColumnsFirst({9, 10});
    // The monitor's terminal view refreshes at the update tick too.
    d->monitor->setRefreshScheduler([this] { d->session->viewUpdates().changed(); });
    d->session->viewUpdates().addSource(
        {[this] { return d->monitor->refreshDue(); }, [this] { d->monitor->refreshNow(); }});
    // The status panels, at most Impl::PanelShowMs apart.
    d->session->viewUpdates().addSource(
        {[this] { return d->panelsDue && d->panelsChanged; }, [this] { showPanelTexts(); }});
    d->panelsAtUpdates = true;
    if (d->panelsDue)
        d->session->viewUpdates().changed();
    d->session->viewUpdates().addSource({[this] { return d->boxTextsPending; },
                                         [this] {
                                             d->boxTextsPending = false;
                                             for (size_t b = 0; b < d->boxes.size(); ++b) {
                                                 if (d->boxTexts[b])
                                                     d->boxes[b]->setText(*d->boxTexts[b]);
                                                 d->boxTexts[b].reset();
                                             }
                                         }});
    // What an update tick showed is laid out and painted at once, while no line is in hand:
    // left to the event loop, the painting could come inside the short yield of the next request.
    d->session->viewUpdates().setAfterShow([this] {
        for (GridView *grid : d->grids)
            if (!grid->isHidden())
                grid->settle();
        // The panels keep their places (a new text lays nothing out); what else asked for a layout
        // (a header box's text) is laid out here too, or its repaint would follow later from the
        // event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(this, QEvent::UpdateRequest);
    });
}

void MainWindow::showKeyboardReference()
{
    if (!d->keyboardHelp) {
        // Made from the menus as they are: every mnemonic and shortcut is listed as it works.
        QString html = tr("<h3>Keyboard</h3><p>Alt and the underlined letter opens a menu; in an open menu "
                          "the underlined letter runs the item. F1 shows this page.</p>"
                          "<p>In the terminal views every key goes to the unit, Ctrl+letters included "
                          "(as control characters): there a command's shortcut is Ctrl+Shift+letter.</p>");
        html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"3\">");
        for (QAction *menuAction : menuBar()->actions()) {
            QMenu *menu = menuAction->menu();
            if (!menu)
                continue;
            const QString title = menu->title();
            const qsizetype amp = title.indexOf(QLatin1Char('&'));
            html += QStringLiteral("<tr><td colspan=\"2\"><b>%1</b> (Alt+%2)</td></tr>")
                        .arg(QString(title).remove(QLatin1Char('&')).toHtmlEscaped(),
                             amp >= 0 ? title.mid(amp + 1, 1).toUpper() : QString());
            for (QAction *item : menu->actions()) {
                if (item->isSeparator())
                    continue;
                const QString text = item->text();
                const qsizetype at = text.indexOf(QLatin1Char('&'));
                QStringList keys;
                if (at >= 0)
                    keys << text.mid(at + 1, 1).toUpper();
                for (const QKeySequence &k : item->shortcuts())
                    keys << k.toString(QKeySequence::NativeText);
                html += QStringLiteral("<tr><td>&nbsp;&nbsp;%1</td><td>%2</td></tr>")
                            .arg(QString(text).remove(QLatin1Char('&')).toHtmlEscaped(),
                                 keys.join(QLatin1String(", ")).toHtmlEscaped());
            }
        }
        html += QStringLiteral("</table>");
        d->keyboardHelp = new QDialog(this);
        d->keyboardHelp->setObjectName(QStringLiteral("frmKeyboard"));
        d->keyboardHelp->setWindowTitle(tr("Keyboard Reference - Kestrun Terminal"));
        auto *layout = new QVBoxLayout(d->keyboardHelp);
        auto *text = new QTextBrowser(d->keyboardHelp);
        text->setObjectName(QStringLiteral("txtKeyboard"));
        text->setHtml(html);
        layout->addWidget(text);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, d->keyboardHelp);
        connect(buttons, &QDialogButtonBox::rejected, d->keyboardHelp, &QDialog::reject);
        layout->addWidget(buttons);
        d->keyboardHelp->resize(560, 640);
    }
    // Not modal: the line goes on while it is read.
    d->keyboardHelp->show();
    d->keyboardHelp->raise();
    d->keyboardHelp->activateWindow();
}

void MainWindow::showAbout()
{
    const QString folder = QDir::toNativeSeparators(QDir::currentPath());
    const QString database = QDir::toNativeSeparators(QFileInfo(d->session->database().path()).absoluteFilePath());
    const QString text = tr("<b>Kestrun Terminal %1</b><p>The host end of a serial line to an election booth unit: it "
                            "loads the unit with the voter and candidate lists and collects its vote counts.</p>"
                            "<p>Licence: GPL-3.0-or-later (the GNU General Public License, version 3 or any later "
                            "version). It comes with no warranty.</p>"
                            "<p>Data folder: %2<br>Election database: %3<br>Settings: %4</p>")
                             .arg(QStringLiteral(KT_VERSION), folder.toHtmlEscaped(), database.toHtmlEscaped(),
                                  QDir::toNativeSeparators(d->settings->filePath()).toHtmlEscaped());
    if (!d->about) {
        d->about =
            new QMessageBox(QMessageBox::Information, tr("About Kestrun Terminal"), QString(), QMessageBox::Ok, this);
        d->about->setObjectName(QStringLiteral("frmAbout"));
        d->about->setTextFormat(Qt::RichText);
        d->about->setWindowModality(Qt::NonModal);
    }
    d->about->setText(text);
    d->about->show();
    d->about->raise();
    d->about->activateWindow();
}

void MainWindow::buttonClick(const QString &key)
{
    // As if the button's menu item had been clicked.
    if (const std::optional<Command> c = commandForButtonKey(key))
        d->items[size_t(*c)]->trigger();
}

bool MainWindow::runShutdown()
{
    if (d->ended)
        return true;
    // False also while pending output drains: shutDownCompleted() then ends the program.
    if (!d->session->shutDown())
        return false;
    d->ended = true;
    emit ended();
    return true;
}

void MainWindow::fileExit()
{
    if (runShutdown()) {
        hide();
        QCoreApplication::exit(0);
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (runShutdown()) {
        event->accept();
        QCoreApplication::exit(0);
    } else {
        event->ignore();
    }
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    layoutGrids();
}

void MainWindow::layoutGrids()
{
    // All three grids share one place below the header boxes and the data controls; only one is
    // visible at a time.
    const QLabel *dataRow = d->dataControls[0];
    int top = dataRow->geometry().bottom() + 6;
    if (d->holdBar && !d->holdBar->isHidden()) {
        const int width = d->central->width() - 8;
        const int barHeight = std::max(d->holdBar->sizeHint().height(), d->holdBar->heightForWidth(width));
        d->holdBar->setGeometry(4, top, width, barHeight);
        top += barHeight + 4;
    }
    const int height = d->central->height() - top;
    if (height < 0)
        return;   // minimised or too low: the grids keep their previous place
    for (GridView *grid : d->grids)
        grid->setGeometry(0, top, d->central->width(), height);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == d->central && event->type() == QEvent::Resize)
        layoutGrids();
    if (watched == d->txtTerm && event->type() == QEvent::Show)
        QTimer::singleShot(0, d->txtTerm, [this] { d->box->refresh(); });
    // A key typed into the terminal box or into the monitor's terminal view takes the box's path.
    const bool terminal = watched == d->txtTerm || (d->monitor && watched == d->monitor->terminalView());
    // There every Ctrl+letter is a control character for the unit, before any shortcut
    // (the commands are reached with Ctrl+Shift+letter, the menus with Alt+letter, help with F1).
    if (terminal && event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (mods == Qt::ControlModifier && !key->text().isEmpty()) {
            event->accept();
            return true;
        }
    }
    if (terminal && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->text().isEmpty())
            return false;
        const int let = d->session->keyPress(key->text().at(0).unicode());
        if (let != 0)
            d->box->replaceSelection(QString(QChar(let)));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // While a text file is being sent, activating the main window brings the cancel window back.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && d->cancelSend)
        d->cancelSend->mainWindowActivated();
}

// WindowControls ------------------------------------------------------------------------------

void MainWindow::setCommandEnabled(Command command, bool enabled)
{
    d->items[size_t(command)]->setEnabled(enabled);
    if (QAction *button = d->buttons[size_t(command)])
        button->setEnabled(enabled);
}

bool MainWindow::commandEnabled(Command command) const
{
    return d->items[size_t(command)]->isEnabled();
}

void MainWindow::setCommandChecked(Command command, bool checked)
{
    d->items[size_t(command)]->setChecked(checked);
}

bool MainWindow::commandChecked(Command command) const
{
    return d->items[size_t(command)]->isChecked();
}

void MainWindow::setPanelText(Panel panel, const QString &text)
{
    QString &current = d->panelTexts[size_t(panel)];
    if (current == text)
        return;
    current = text;
    // A screen reader reads the text at once; the panel shows it at the screen's next update.
    d->panels[size_t(panel)]->setAccessibleName(shownPanelText(text));
    // What the status texts said stays readable, with its time, in the monitor pane.
    if (panel == Panel::Status || panel == Panel::Progress)
        d->monitor->noteStatus(shownPanelText(text));
    d->panelsChanged = true;
    if (!d->panelTimer.isActive() && !d->panelsDue)
        d->panelTimer.start(int(
            std::clamp<qint64>(d->panelsShownAt + Impl::PanelShowMs - d->panelClock.elapsed(), 0, Impl::PanelShowMs)));
}

void MainWindow::showPanelTexts()
{
    d->panelsDue = false;
    d->panelsChanged = false;
    d->panelsShownAt = d->panelClock.elapsed();
    for (int p = 0; p < PanelCount; ++p) {
        QLabel *label = d->panels[size_t(p)];
        const QString text = shownPanelText(d->panelTexts[size_t(p)]);
        if (label->text() == text)
            continue;
        label->setText(text);
        // A text longer than the panel's usual ones (the outcome of a load) widens it while it
        // stands: the one time the bar is laid out again.
        if (const int usual = d->panelWidths[size_t(p)]) {
            const int width = std::max(usual, label->fontMetrics().horizontalAdvance(text) + 12);
            if (width != d->panelPlaces[size_t(p)]->minimumWidth())
                d->panelPlaces[size_t(p)]->setFixedWidth(width);
        }
        // The central and progress panels show while they have a text.
        if (Panel(p) == Panel::Central || Panel(p) == Panel::Progress)
            d->panelPlaces[size_t(p)]->setVisible(!text.isEmpty());
    }
}

// The panels' texts as the session writes them begin with "Status: " or "Settings: "; the
// window shows the two in the operator's language (the session compares its own texts).
QString MainWindow::shownPanelText(const QString &text) const
{
    for (const char *caption : {QT_TR_NOOP("Status:"), QT_TR_NOOP("Settings:")}) {
        if (text == QLatin1String(caption))
            return tr(caption);
    }
    for (const char *prefix : {QT_TR_NOOP("Status: "), QT_TR_NOOP("Settings: ")}) {
        if (text.startsWith(QLatin1String(prefix)))
            return tr(prefix) + text.mid(qsizetype(qstrlen(prefix)));
    }
    return text;
}

QString MainWindow::panelText(Panel panel) const
{
    return d->panelTexts[size_t(panel)];
}

void MainWindow::setProgressBar(int value, int maximum)
{
    if (maximum <= 0) {
        d->progressBar->hide();
        d->progressBar->setRange(0, 0);
        return;
    }
    d->progressBar->setRange(0, maximum);
    d->progressBar->setValue(value);
    d->progressBar->show();
}

int MainWindow::progressValue() const
{
    return d->progressBar->isHidden() ? 0 : d->progressBar->value();
}

int MainWindow::progressMaximum() const
{
    return d->progressBar->isHidden() ? 0 : d->progressBar->maximum();
}

void MainWindow::setDataControlText(DataControl control, const QString &text)
{
    d->dataControls[size_t(control)]->setText(text);
}

QString MainWindow::dataControlText(DataControl control) const
{
    return d->dataControls[size_t(control)]->text();
}

void MainWindow::showConnected(bool connected)
{
    (connected ? d->imgConnected : d->imgNotConnected)->raise();
    d->imgConnected->setVisible(connected);
    d->imgNotConnected->setVisible(!connected);
}

bool MainWindow::connectedShown() const
{
    return !d->imgConnected->isHidden();
}

void MainWindow::setCaption(const QString &caption)
{
    setWindowTitle(caption);
}

QString MainWindow::caption() const
{
    return windowTitle();
}

void MainWindow::setBoxText(HeaderBox box, const QString &text)
{
    d->boxTexts[size_t(box)] = text;
    if (!d->boxTextsPending) {
        d->boxTextsPending = true;
        d->session->viewUpdates().changed();
    }
}

QString MainWindow::boxText(HeaderBox box) const
{
    // A text written since the last screen update is the box's text already.
    const std::optional<QString> &pending = d->boxTexts[size_t(box)];
    return pending ? *pending : d->boxes[size_t(box)]->text();
}

void MainWindow::setBoxWarning(HeaderBox box, const QString &warning)
{
    QLineEdit *edit = d->boxes[size_t(box)];
    QString &current = d->boxWarnings[size_t(box)];
    if (current == warning)
        return;
    if (current.isEmpty())
        edit->setProperty("plainTip", edit->toolTip());
    current = warning;
    edit->setStyleSheet(warning.isEmpty()
                            ? QString()
                            : QStringLiteral("QLineEdit { border: 2px solid #d06000; background: #fff3e0; }"));
    edit->setToolTip(warning.isEmpty() ? edit->property("plainTip").toString() : warning);
    edit->setAccessibleDescription(warning);
}

QString MainWindow::boxWarning(HeaderBox box) const
{
    return d->boxWarnings[size_t(box)];
}

void MainWindow::setGridVisible(Grid grid, bool visible)
{
    d->grids[size_t(grid)]->setVisible(visible);
}

bool MainWindow::gridVisible(Grid grid) const
{
    return !d->grids[size_t(grid)]->isHidden();
}

void MainWindow::setTimerInterval(WindowTimer timer, int ms)
{
    // QTimer restarts its period on every setInterval: setting the same interval again (the voter
    // exchange does at every record end) would keep the connection clock from ever ticking.
    QTimer *t = d->timers[size_t(timer)];
    if (t->interval() != ms)
        t->setInterval(ms);
}

int MainWindow::timerInterval(WindowTimer timer) const
{
    return d->timers[size_t(timer)]->interval();
}

void MainWindow::setTimerEnabled(WindowTimer timer, bool enabled)
{
    QTimer *t = d->timers[size_t(timer)];
    if (enabled)
        t->start();   // enabling a running timer starts its period again
    else
        t->stop();
}

bool MainWindow::timerEnabled(WindowTimer timer) const
{
    return d->timers[size_t(timer)]->isActive();
}
