#include "app/mainwindow.h"

#include "app/portconnection.h"
#include "app/qtprompter.h"
#include "app/terminalsession.h"
#include "common/clock.h"
#include "common/steptrap.h"
#include "config/linecontrol.h"
#include "config/propertiesdialog.h"
#include "config/settingsstore.h"
#include "modem/dialer.h"
#include "modem/frmcancelsend.h"
#include "modem/texttransmitter.h"
#include "modem/transmitstate.h"
#include "serial/commeventhandler.h"
#include "serial/qserialportdevice.h"
#include "serial/serialport.h"
#include "terminal/logcommands.h"
#include "terminal/terminaltext.h"
#include "terminal/textbox.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>

namespace {

// Design positions are in twips; 15 twips make one pixel at 96 dots per inch.
constexpr int tw(int twips) { return twips / 15; }

// The text of the hidden terminal box is kept as a string (exact CR LF pairs, exact length);
// the widget is refreshed from it shortly after a change.
class PlainTextBox : public StringTextBox
{
public:
    explicit PlainTextBox(QPlainTextEdit *widget) : m_widget(widget)
    {
        m_refresh.setSingleShot(true);
        m_refresh.setInterval(200);
        QObject::connect(&m_refresh, &QTimer::timeout, widget, [this] {
            m_widget->setPlainText(text());
            m_widget->moveCursor(QTextCursor::End);
        });
    }
    void setText(const QString &t) override { StringTextBox::setText(t); m_refresh.start(); }
    void replaceSelection(const QString &t) override { StringTextBox::replaceSelection(t); m_refresh.start(); }

private:
    QPlainTextEdit *m_widget;
    QTimer m_refresh;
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

struct ButtonDef
{
    const char *key;
    const char *tip;
    bool enabled;
    QStyle::StandardPixmap icon;
};

const ButtonDef kButtons[] = {
    {"OpenLogFile", "Open Log File...", true, QStyle::SP_DialogOpenButton},
    {"CloseLogFile", "Close Log File", false, QStyle::SP_DialogCloseButton},
    {"DialPhoneNumber", "Dial Phone Number...", true, QStyle::SP_ArrowUp},
    {"HangUpPhone", "Hang Up Phone", false, QStyle::SP_BrowserStop},
    {"Properties", "Properties...", true, QStyle::SP_FileDialogDetailedView},
    {"TransmitTextFile", "Transmit Text File...", false, QStyle::SP_ArrowRight},
};

} // namespace

struct MainWindow::Owned
{
    std::unique_ptr<QtPrompter> ownPrompter;
    std::unique_ptr<SystemClock> ownClock;
    std::unique_ptr<SettingsStore> ownSettings;
    Prompter *prompter = nullptr;
    Clock *clock = nullptr;
    SettingsStore *settings = nullptr;
    std::unique_ptr<PlainTextBox> box;
    std::unique_ptr<TerminalSession> session;
    TransmitState transmit;          // cancelTransmit
    std::unique_ptr<FrmCancelSend> cancelSend;
    std::unique_ptr<Dialer> dialer;
    std::unique_ptr<TextTransmitter> transmitter;
    std::unique_ptr<LineControl> lineControl;
};

MainWindow::MainWindow(QWidget *parent)
    : MainWindow(Services{}, parent)
{
}

MainWindow::MainWindow(Services services, QWidget *parent)
    : QMainWindow(parent), m(std::make_unique<Owned>())
{
    setObjectName(QStringLiteral("frmTerminal"));
    setWindowTitle(applicationTitle());
    resize(tw(7155), tw(4935));

    if (!services.prompter) {
        m->ownPrompter = std::make_unique<QtPrompter>(this);
        services.prompter = m->ownPrompter.get();
    }
    if (!services.clock) {
        m->ownClock = std::make_unique<SystemClock>();
        services.clock = m->ownClock.get();
    }
    if (!services.settings) {
        m->ownSettings = std::make_unique<SettingsStore>();
        services.settings = m->ownSettings.get();
    }
    if (!services.device)
        services.device = std::make_unique<QSerialPortDevice>();
    m->prompter = services.prompter;
    m->clock = services.clock;
    m->settings = services.settings;

    buildMenus();
    buildToolBar();
    buildStatusBar();
    buildControls();
    buildTimers();

    m->box = std::make_unique<PlainTextBox>(m_txtTerm);
    TerminalSession::Options options;
    options.databasePath = services.databasePath;
    m->session = std::make_unique<TerminalSession>(std::move(services.device), *this, *m->box, *m->prompter,
                                                   *m->clock, *m->settings, options);
    wireCommands();
    load();
}

MainWindow::~MainWindow() = default;

TerminalSession &MainWindow::session()
{
    return *m->session;
}

QAction *MainWindow::addItem(QMenu *menu, const QString &name, const QString &caption)
{
    auto *action = menu->addAction(caption);
    action->setObjectName(name);
    m_commands.insert(name, action);
    return action;
}

void MainWindow::buildMenus()
{
    auto menu = [this](const QString &name, const QString &caption) {
        QMenu *mnu = menuBar()->addMenu(caption);
        mnu->setObjectName(name);
        return mnu;
    };
    auto separator = [](QMenu *mnu, const QString &name) { mnu->addSeparator()->setObjectName(name); };

    QMenu *file = menu(QStringLiteral("mnuFile"), QStringLiteral("&File"));
    addItem(file, QStringLiteral("mnuOpenLog"), QStringLiteral("&Open Log File..."));
    addItem(file, QStringLiteral("mnuCloseLog"), QStringLiteral("&Close Log File"))->setEnabled(false);
    addItem(file, QStringLiteral("mnuImport"), QStringLiteral("&Import"));
    separator(file, QStringLiteral("M3"));
    addItem(file, QStringLiteral("mnuSendText"), QStringLiteral("&Transmit Text File..."))->setEnabled(false);
    separator(file, QStringLiteral("Bar2"));
    addItem(file, QStringLiteral("mnuFileExit"), QStringLiteral("E&xit"));

    QMenu *port = menu(QStringLiteral("mnuPort"), QStringLiteral("&CommPort"));
    addItem(port, QStringLiteral("mnuOpen"), QStringLiteral("Port &Open"))->setCheckable(true);
    separator(port, QStringLiteral("MBar1"));
    addItem(port, QStringLiteral("mnuProperties"), QStringLiteral("Properties..."));

    QMenu *comm = menu(QStringLiteral("mnuMSComm"), QStringLiteral("&MSComm"));
    addItem(comm, QStringLiteral("mnuInputLen"), QStringLiteral("&InputLen..."));
    addItem(comm, QStringLiteral("mnuRThreshold"), QStringLiteral("&RThreshold..."));
    addItem(comm, QStringLiteral("mnuSThreshold"), QStringLiteral("&SThreshold..."));
    addItem(comm, QStringLiteral("mnuParRep"), QStringLiteral("P&arityReplace..."));
    addItem(comm, QStringLiteral("mnuDTREnable"), QStringLiteral("&DTREnable"))->setCheckable(true);
    separator(comm, QStringLiteral("Bar3"));
    addItem(comm, QStringLiteral("mnuHCD"), QStringLiteral("&CDHolding..."));
    addItem(comm, QStringLiteral("mnuHCTS"), QStringLiteral("CTSH&olding..."));
    addItem(comm, QStringLiteral("mnuHDSR"), QStringLiteral("DSRHo&lding..."));

    QMenu *call = menu(QStringLiteral("mnuCall"), QStringLiteral("C&all"));
    addItem(call, QStringLiteral("mnuDial"), QStringLiteral("&Dial Phone Number..."));
    addItem(call, QStringLiteral("mnuHangUp"), QStringLiteral("&Hang Up Phone"))->setEnabled(false);

    QMenu *db = menu(QStringLiteral("mnuDataBase"), QStringLiteral("&Database"));
    addItem(db, QStringLiteral("mnuVoters"), QStringLiteral("Voters"));
    addItem(db, QStringLiteral("mnuCandidates"), QStringLiteral("Candidates"));
    addItem(db, QStringLiteral("mnuResults"), QStringLiteral("Results"));
}

void MainWindow::buildToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("Tool bar"));
    m_toolBar->setObjectName(QStringLiteral("tbrToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFixedHeight(tw(390) + 8);
    m_toolBar->setIconSize(QSize(tw(240), tw(240)));
    for (const ButtonDef &def : kButtons) {
        const QString key = QString::fromLatin1(def.key);
        QAction *button = m_toolBar->addAction(style()->standardIcon(def.icon), QString::fromLatin1(def.tip));
        button->setObjectName(key);
        button->setToolTip(QString::fromLatin1(def.tip));
        button->setEnabled(def.enabled);
        button->setProperty("key", key);
        m_commands.insert(key, button);
        connect(button, &QAction::triggered, this, [this, key] { buttonClick(key); });
    }
    auto *spacer = new QWidget(m_toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);

    m_frame1 = new QFrame(m_toolBar);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setFrameShape(QFrame::NoFrame);
    m_frame1->setFixedSize(tw(240), tw(240));
    auto makeImage = [this](const QString &name, const QColor &colour) {
        auto *img = new ClickLabel(m_frame1);
        img->setObjectName(name);
        img->setGeometry(0, 0, tw(240), tw(240));
        img->setScaledContents(true);
        img->setPixmap(indicatorPixmap(colour));
        img->setToolTip(QStringLiteral("Toggles Port"));
        return img;
    };
    auto *connected = makeImage(QStringLiteral("imgConnected"), QColor(0, 170, 0));
    auto *notConnected = makeImage(QStringLiteral("imgNotConnected"), QColor(200, 0, 0));
    m_imgConnected = connected;
    m_imgNotConnected = notConnected;
    m_toolBar->addWidget(m_frame1);
    auto *rightMargin = new QWidget(m_toolBar);
    rightMargin->setFixedWidth(tw(120));
    m_toolBar->addWidget(rightMargin);
}

void MainWindow::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("sbrStatus"));
    bar->setSizeGripEnabled(false);
    struct Panel { const char *key, *text, *tip; int stretch; };
    const Panel panels[] = {
        {"Status", "Status:", "Communications Port Status", 3},
        {"Settings", "Settings:", "Communications Port Settings", 2},
        {"ConnectTime", "", "Connect Time", 1},
    };
    for (const Panel &p : panels) {
        auto *label = new QLabel(QString::fromLatin1(p.text), bar);
        label->setObjectName(QString::fromLatin1(p.key));
        label->setToolTip(QString::fromLatin1(p.tip));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        bar->addPermanentWidget(label, p.stretch);
        m_panels.insert(QString::fromLatin1(p.key), label);
    }
}

void MainWindow::buildControls()
{
    m_central = new QWidget(this);
    m_central->setObjectName(QStringLiteral("centralArea"));
    setCentralWidget(m_central);

    struct Header { const char *label; int labelLeft; const char *box; int boxLeft, width; };
    const Header headers[] = {
        {"City", 120, "txtCity", 600, 2172},
        {"Booth No", 2880, "txtBooth", 3720, 852},
        {"Ward No:", 4680, "txtWardNO", 5400, 852},
        {"No.of Seats", 6480, "txtseats", 7560, 852},
        {"No.of Cand", 8640, "txtnoofcands", 9600, 852},
    };
    const int top = tw(120);
    int x = 0;   // right edge of the last control: a label wider than its design place pushes on
    for (const Header &h : headers) {
        auto *label = new QLabel(QString::fromLatin1(h.label), m_central);
        const int labelLeft = std::max(tw(h.labelLeft), x + 8);
        const int labelWidth = std::max(tw(h.boxLeft - h.labelLeft), label->sizeHint().width() + 4);
        label->setGeometry(labelLeft, top, labelWidth, tw(288));
        auto *box = new QLineEdit(m_central);
        box->setObjectName(QString::fromLatin1(h.box));
        box->setGeometry(std::max(tw(h.boxLeft), labelLeft + labelWidth), top, tw(h.width), tw(288));
        x = box->geometry().right();
        m_boxes.insert(box->objectName(), box);
    }

    const char *gridNames[] = {"flxVoters", "flxCand", "flxRes"};
    for (const char *name : gridNames) {
        auto *grid = new QTableView(m_central);
        grid->setObjectName(QString::fromLatin1(name));
        grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
        m_grids.insert(grid->objectName(), grid);
    }
    m_grids.value(QStringLiteral("flxVoters"))->hide();
    m_grids.value(QStringLiteral("flxRes"))->hide();

    m_txtTerm = new QPlainTextEdit(m_central);
    m_txtTerm->setObjectName(QStringLiteral("txtTerm"));
    m_txtTerm->setGeometry(tw(6480), tw(2400), tw(252), tw(456));
    m_txtTerm->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_txtTerm->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtTerm->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtTerm->hide();
    m_txtTerm->installEventFilter(this);
}

void MainWindow::buildTimers()
{
    struct TimerDef { const char *name; int interval; bool running; };
    const TimerDef timers[] = {{"Timer1", 1000, true}, {"Timer2", 2000, false}, {"Timer3", 50, false}};
    for (const TimerDef &t : timers) {
        auto *timer = new QTimer(this);
        timer->setObjectName(QString::fromLatin1(t.name));
        timer->setInterval(t.interval);
        if (t.running)
            timer->start();
        m_timers.insert(timer->objectName(), timer);
    }
}

void MainWindow::wireCommands()
{
    TerminalSession &s = *m->session;
    auto on = [this](const char *name, std::function<void()> run) {
        connect(m_commands.value(QString::fromLatin1(name)), &QAction::triggered, this, std::move(run));
    };
    on("mnuOpen", [&s] { s.connection().toggle(); });
    static_cast<ClickLabel *>(m_imgConnected)->onClick = [&s] { s.connection().toggle(); };
    static_cast<ClickLabel *>(m_imgNotConnected)->onClick = [&s] { s.connection().toggle(); };
    on("mnuFileExit", [this] { fileExit(); });
    on("mnuImport", [this] {
        // Importing has no working command yet; the click only says so.
        setPanelText(QStringLiteral("Status"), QStringLiteral("Status: Import is not available"));
        setTimerEnabled(QStringLiteral("Timer2"), true);
    });
    on("mnuOpenLog", [&s] { s.logCommands().openLogFile(); });
    on("mnuCloseLog", [&s] { s.logCommands().closeLogFile(); });

    m->dialer = std::make_unique<Dialer>(s.port(), *this, s.prompter(), s.connection(), s.settings(), s.state());
    on("mnuDial", [this] { m->dialer->dial(); });
    on("mnuHangUp", [this] { m->dialer->hangUp(); });

    m->cancelSend = std::make_unique<FrmCancelSend>(m->transmit, this);
    m->transmitter = std::make_unique<TextTransmitter>(s.port(), *this, s.prompter(), *m->cancelSend, m->transmit);
    on("mnuSendText", [this] { m->transmitter->transmitTextFile(); });

    on("mnuProperties", [this, &s] {
        PropertiesDialog::run(this, s.port(), s.settings(), s.prompter(), *this, s.echoOn());
    });
    m->lineControl = std::make_unique<LineControl>(s.port(), s.prompter(), *this);
    on("mnuInputLen", [this] { m->lineControl->inputLen(); });
    on("mnuRThreshold", [this] { m->lineControl->rThreshold(); });
    on("mnuSThreshold", [this] { m->lineControl->sThreshold(); });
    on("mnuParRep", [this] { m->lineControl->parityReplace(); });
    on("mnuDTREnable", [this] { m->lineControl->dtrEnable(); });
    on("mnuHCD", [this] { m->lineControl->cdHolding(); });
    on("mnuHCTS", [this] { m->lineControl->ctsHolding(); });
    on("mnuHDSR", [this] { m->lineControl->dsrHolding(); });

    on("mnuVoters", [&s] { s.chooseExchange(QStringLiteral("b")); });
    on("mnuCandidates", [&s] { s.chooseExchange(QStringLiteral("a")); });
    on("mnuResults", [&s] { s.chooseExchange(QStringLiteral("c")); });

    connect(m_timers.value(QStringLiteral("Timer1")), &QTimer::timeout, this, [&s] { s.connection().clockTick(); });
    connect(m_timers.value(QStringLiteral("Timer2")), &QTimer::timeout, &s.commHandler(),
            &CommEventHandler::statusTimerTick);
}

void MainWindow::load()
{
    StepTrap trap;   // start-up steps 1 to 5: a failure is ignored
    trap.attempt([&] {
        m->box->setText(QString());
        QPalette palette = m_txtTerm->palette();
        palette.setColor(QPalette::Text, Qt::black);
        m_txtTerm->setPalette(palette);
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
    m->session->startUp();
    for (auto it = m_grids.constBegin(); it != m_grids.constEnd(); ++it) {
        QAbstractItemModel *model = it.key() == QLatin1String("flxVoters") ? m->session->votersGrid()
                                  : it.key() == QLatin1String("flxCand")   ? m->session->candidatesGrid()
                                                                           : m->session->resultsGrid();
        if (model)
            it.value()->setModel(model);
    }
}

void MainWindow::buttonClick(const QString &key)
{
    static const char *const order[] = {"OpenLogFile", "CloseLogFile", "DialPhoneNumber",
                                        "HangUpPhone", "Properties", "TransmitTextFile"};
    static const char *const items[] = {"mnuOpenLog", "mnuCloseLog", "mnuDial",
                                        "mnuHangUp", "mnuProperties", "mnuSendText"};
    for (int i = 0; i < 6; ++i) {
        if (key == QLatin1String(order[i])) {
            // As if the menu item had been clicked.
            m_commands.value(QString::fromLatin1(items[i]))->trigger();
            return;
        }
    }
}

bool MainWindow::runShutdown()
{
    if (m_ended)
        return true;
    if (!m->session->shutDown())
        return false;
    // A text transmission that was waiting when the window closed stops at its next test.
    m->transmit.cancelTransmit = true;
    m_ended = true;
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
    // All three grids share one place below the header boxes; only one is visible at a time.
    const int top = tw(120) + tw(288) + tw(112);
    const int height = m_central->height() - top;
    if (height < 0)
        return;   // minimised or too low: the grids keep their previous place
    for (const char *name : {"flxVoters", "flxCand", "flxRes"})
        m_grids.value(QString::fromLatin1(name))->setGeometry(0, top, m_central->width(), height);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_txtTerm && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->text().isEmpty())
            return false;
        const int code = key->text().at(0).unicode();
        TerminalSession &s = *m->session;
        const int let = s.terminal().keyPress(code, s.port(), s.echoOn());
        if (let != 0)
            m->box->replaceSelection(QString(QChar(let)));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // While a text file is being sent, activating the main window brings the cancel window back.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m->cancelSend)
        m->cancelSend->mainWindowActivated();
}

// WindowControls ------------------------------------------------------------------------------

void MainWindow::setCommandEnabled(const QString &name, bool enabled)
{
    if (QAction *a = m_commands.value(name))
        a->setEnabled(enabled);
}

bool MainWindow::commandEnabled(const QString &name) const
{
    QAction *a = m_commands.value(name);
    return a && a->isEnabled();
}

void MainWindow::setCommandChecked(const QString &name, bool checked)
{
    if (QAction *a = m_commands.value(name))
        a->setChecked(checked);
}

bool MainWindow::commandChecked(const QString &name) const
{
    QAction *a = m_commands.value(name);
    return a && a->isChecked();
}

void MainWindow::setPanelText(const QString &key, const QString &text)
{
    if (QLabel *l = m_panels.value(key))
        l->setText(text);
}

QString MainWindow::panelText(const QString &key) const
{
    QLabel *l = m_panels.value(key);
    return l ? l->text() : QString();
}

void MainWindow::showConnected(bool connected)
{
    (connected ? m_imgConnected : m_imgNotConnected)->raise();
    m_imgConnected->setVisible(connected);
    m_imgNotConnected->setVisible(!connected);
}

bool MainWindow::connectedShown() const
{
    return !m_imgConnected->isHidden();
}

void MainWindow::setCaption(const QString &caption)
{
    setWindowTitle(caption);
}

QString MainWindow::caption() const
{
    return windowTitle();
}

void MainWindow::setBoxText(const QString &name, const QString &text)
{
    if (QLineEdit *b = m_boxes.value(name))
        b->setText(text);
}

QString MainWindow::boxText(const QString &name) const
{
    QLineEdit *b = m_boxes.value(name);
    return b ? b->text() : QString();
}

void MainWindow::setGridVisible(const QString &name, bool visible)
{
    if (QTableView *g = m_grids.value(name))
        g->setVisible(visible);
}

bool MainWindow::gridVisible(const QString &name) const
{
    QTableView *g = m_grids.value(name);
    return g && !g->isHidden();
}

void MainWindow::setTimerInterval(const QString &name, int ms)
{
    // QTimer restarts its period on every setInterval: setting the same interval again (the voter
    // exchange does at every record end) would keep the connection clock from ever ticking.
    QTimer *t = m_timers.value(name);
    if (t && t->interval() != ms)
        t->setInterval(ms);
}

int MainWindow::timerInterval(const QString &name) const
{
    QTimer *t = m_timers.value(name);
    return t ? t->interval() : 0;
}

void MainWindow::setTimerEnabled(const QString &name, bool enabled)
{
    QTimer *t = m_timers.value(name);
    if (!t)
        return;
    if (enabled)
        t->start();   // enabling a running timer starts its period again
    else
        t->stop();
}

bool MainWindow::timerEnabled(const QString &name) const
{
    QTimer *t = m_timers.value(name);
    return t && t->isActive();
}
