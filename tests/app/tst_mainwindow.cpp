// The main window under the offscreen platform: layout, start-up restore, shutdown, tool bar
// dispatch and the port toggle, with the operator's answers scripted.
#include "app/mainwindow.h"
#include "app/portconnection.h"
#include "app/terminalsession.h"
#include "common/eventwait.h"
#include "config/settingsstore.h"
#include "exchange/resultscollection.h"
#include "serial/serialport.h"
#include "support/electiondbfixture.h"
#include "support/fakeclock.h"
#include "support/fakeserialdevice.h"
#include "support/scriptedprompter.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

namespace {

// The window's controls by their design names; a name that no control has stops the test.
template <typename T>
T named(const std::optional<T> &control, const char *name)
{
    if (!control)
        qFatal("no control is named %s", name);
    return *control;
}
Panel panelNamed(const char *key) { return named(panelForKey(QString::fromLatin1(key)), key); }
HeaderBox boxNamed(const char *name) { return named(boxForName(QString::fromLatin1(name)), name); }
Grid gridNamed(const char *name) { return named(gridForName(QString::fromLatin1(name)), name); }
WindowTimer timerNamed(const char *name) { return named(timerForName(QString::fromLatin1(name)), name); }

struct WindowRig
{
    explicit WindowRig(const QHash<QString, QString> &stored = {})
    {
        QString error;
        writeElectionDb(dir.filePath("election1.mdb"), {}, &error);
        settings = std::make_unique<SettingsStore>(dir.filePath("settings.ini"));
        for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
            settings->setValue("Properties", it.key(), it.value());
    }
    void create()
    {
        MainWindow::Services s;
        s.prompter = &prompter;
        s.clock = &clock;
        s.settings = settings.get();
        device = new FakeSerialDevice;
        s.device.reset(device);
        s.databasePath = dir.filePath("election1.mdb");
        window = std::make_unique<MainWindow>(std::move(s));
    }
    QAction *action(const QString &name) const { return window->findChild<QAction *>(name); }

    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> settings;
    ScriptedPrompter prompter;
    FakeClock clock;
    FakeSerialDevice *device = nullptr;
    std::unique_ptr<MainWindow> window;
};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void layoutAtStart_data();
    void layoutAtStart();
    void controlsAtStart();
    void everyControlHasItsWidget();
    void restore_data();
    void restore();
    void shutdownWithPortClosedAsksNothing();
    void shutdownWithBlockedOutput();
    void exitAnsweredAbortKeepsRunning();
    void toolBarDispatchByKey_data();
    void toolBarDispatchByKey();
    void portToggleFromMenuAndIndicator();
    void databaseMenu_data();
    void databaseMenu();
    void gridRowsStayAcrossModes();
    void resultsGridShowsStoredCounts();
    void collectionAbandoned_data();
    void collectionAbandoned();
};

void TestMainWindow::layoutAtStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");
    const struct { const char *name, *caption; bool enabled; } items[] = {
        {"mnuOpenLog", "&Open Log File...", true}, {"mnuCloseLog", "&Close Log File", false},
        {"mnuImport", "&Import", true}, {"mnuSendText", "&Transmit Text File...", false},
        {"mnuFileExit", "E&xit", true}, {"mnuOpen", "Port &Open", true},
        {"mnuProperties", "Properties...", true}, {"mnuInputLen", "&InputLen...", true},
        {"mnuRThreshold", "&RThreshold...", true}, {"mnuSThreshold", "&SThreshold...", true},
        {"mnuParRep", "P&arityReplace...", true}, {"mnuDTREnable", "&DTREnable", true},
        {"mnuHCD", "&CDHolding...", true}, {"mnuHCTS", "CTSH&olding...", true},
        {"mnuHDSR", "DSRHo&lding...", true}, {"mnuDial", "&Dial Phone Number...", true},
        {"mnuHangUp", "&Hang Up Phone", false}, {"mnuVoters", "Voters", true},
        {"mnuCandidates", "Candidates", true}, {"mnuResults", "Results", true},
        {"mnuSendAgain", "Send Again from the First Record", false},
        {"OpenLogFile", "Open Log File...", true}, {"CloseLogFile", "Close Log File", false},
        {"DialPhoneNumber", "Dial Phone Number...", true}, {"HangUpPhone", "Hang Up Phone", false},
        {"Properties", "Properties...", true}, {"TransmitTextFile", "Transmit Text File...", false},
    };
    for (const auto &i : items)
        QTest::newRow(i.name) << i.name << i.caption << i.enabled;
}

void TestMainWindow::layoutAtStart()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(bool, enabled);
    WindowRig rig;
    rig.create();
    QAction *a = rig.action(name);
    QVERIFY2(a, qPrintable(name));
    if (name.startsWith("mnu"))
        QCOMPARE(a->text(), caption);
    else
        QCOMPARE(a->toolTip(), caption);
    QCOMPARE(a->isEnabled(), enabled);
    // DTR is on from the start, and its check mark says so; nothing else is checked.
    QCOMPARE(a->isChecked(), name == QLatin1String("mnuDTREnable"));
}

void TestMainWindow::controlsAtStart()
{
    WindowRig rig;
    rig.create();
    MainWindow &w = *rig.window;
    QCOMPARE(w.windowTitle(), QStringLiteral("Kestrun Terminal"));
    QCOMPARE(w.objectName(), QStringLiteral("frmTerminal"));
    for (const char *menu : {"mnuFile", "mnuPort", "mnuMSComm", "mnuCall", "mnuDataBase"})
        QVERIFY2(w.findChild<QMenu *>(menu), menu);
    QVERIFY(w.findChild<QToolBar *>("tbrToolBar"));
    QVERIFY(w.findChild<QStatusBar *>("sbrStatus"));
    QCOMPARE(w.panelText(panelNamed("Status")), QStringLiteral("Status:"));
    QCOMPARE(w.panelText(panelNamed("Settings")), QStringLiteral("Settings:"));
    QCOMPARE(w.panelText(panelNamed("ConnectTime")), QString());
    QCOMPARE(w.findChild<QLabel *>("Status")->toolTip(), QStringLiteral("Communications Port Status"));
    QCOMPARE(w.findChild<QLabel *>("Settings")->toolTip(), QStringLiteral("Communications Port Settings"));
    QCOMPARE(w.findChild<QLabel *>("ConnectTime")->toolTip(), QStringLiteral("Connect Time"));
    for (const char *box : {"txtCity", "txtBooth", "txtWardNO", "txtseats", "txtnoofcands"})
        QVERIFY2(w.findChild<QLineEdit *>(box) && w.boxText(boxNamed(box)).isEmpty(), box);
    QVERIFY(!w.gridVisible(gridNamed("flxVoters")));
    QVERIFY(w.gridVisible(gridNamed("flxCand")));
    QVERIFY(!w.gridVisible(gridNamed("flxRes")));
    QVERIFY(!w.connectedShown());
    QCOMPARE(w.findChild<QLabel *>("imgConnected")->toolTip(), QStringLiteral("Toggles Port"));
    QVERIFY(w.timerEnabled(timerNamed("Timer1")));
    QCOMPARE(w.timerInterval(timerNamed("Timer1")), 1000);
    QVERIFY(!w.timerEnabled(timerNamed("Timer2")));
    QCOMPARE(w.timerInterval(timerNamed("Timer2")), 2000);
    QVERIFY(!w.timerEnabled(timerNamed("Timer3")));
    QCOMPARE(w.timerInterval(timerNamed("Timer3")), 50);
    QVERIFY(w.findChild<QWidget *>("txtTerm")->isHidden());
    QVERIFY(!rig.window->session().port().portOpen());
    QCOMPARE(rig.window->session().exchangeMode(), QString());
    QVERIFY(rig.prompter.asked().isEmpty());
}

void TestMainWindow::everyControlHasItsWidget()
{
    // The commands address the window only through the control tables: each entry must be a
    // widget of the window, with the same name, or a command would act on nothing.
    WindowRig rig;
    rig.create();
    MainWindow &w = *rig.window;
    int count = 0;
    const CommandInfo *table = commandTable(&count);
    for (int i = 0; i < count; ++i) {
        QAction *item = rig.action(menuName(table[i].command));
        QVERIFY2(item && qobject_cast<QMenu *>(item->parent()), table[i].menuName);
        if (table[i].buttonKey) {
            QAction *button = rig.action(buttonKey(table[i].command));
            QVERIFY2(button && w.findChild<QToolBar *>("tbrToolBar")->actions().contains(button), table[i].buttonKey);
            // A menu item and its button are enabled and disabled as a pair.
            w.setCommandEnabled(table[i].command, false);
            QVERIFY(!item->isEnabled() && !button->isEnabled());
            w.setCommandEnabled(table[i].command, true);
            QVERIFY(item->isEnabled() && button->isEnabled());
        }
    }
    for (Panel p : {Panel::Status, Panel::Settings, Panel::ConnectTime})
        QVERIFY(w.findChild<QLabel *>(panelKey(p)));
    for (HeaderBox b : {HeaderBox::City, HeaderBox::Booth, HeaderBox::WardNo, HeaderBox::Seats, HeaderBox::Candidates})
        QVERIFY(w.findChild<QLineEdit *>(boxName(b)));
    for (Grid g : {Grid::Voters, Grid::Candidates, Grid::Results})
        QCOMPARE(w.findChild<QTableView *>(gridName(g))->model(), w.session().grid(g));
    for (WindowTimer t : {WindowTimer::Timer1, WindowTimer::Timer2, WindowTimer::Timer3})
        QVERIFY(w.findChild<QTimer *>(timerName(t)));
}

void TestMainWindow::restore_data()
{
    QTest::addColumn<QStringList>("stored");   // Settings, CommPort, Handshaking, Echo ("-" = missing)
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("commPort");
    QTest::addColumn<int>("handshaking");
    QTest::addColumn<bool>("echo");
    QTest::addColumn<bool>("warned");
    QTest::newRow("empty store") << QStringList{"-", "-", "-", "-"} << "9600,n,8,1" << 1 << 0 << false << false;
    QTest::newRow("all restored") << QStringList{"19200,E,7,2", "3", "1", "True"} << "19200,e,7,2" << 3 << 1
                                  << true << false;
    QTest::newRow("settings rejected skips the rest")
        << QStringList{"9600,x,8,1", "3", "1", "True"} << "9600,n,8,1" << 1 << 0 << false << false;
    QTest::newRow("commport rejected silently")
        << QStringList{"-", "17", "2", "True"} << "9600,n,8,1" << 1 << 2 << true << false;
    QTest::newRow("commport not a number") << QStringList{"-", "abc", "-", "False"} << "9600,n,8,1" << 1 << 0
                                           << false << false;
    QTest::newRow("handshaking rejected warns, echo not read")
        << QStringList{"-", "2", "7", "True"} << "9600,n,8,1" << 2 << 0 << false << true;
    QTest::newRow("handshaking not a number warns")
        << QStringList{"-", "-", "x", "True"} << "9600,n,8,1" << 1 << 0 << false << true;
    QTest::newRow("echo garbled keeps off") << QStringList{"-", "-", "-", "yes"} << "9600,n,8,1" << 1 << 0 << false
                                            << false;
}

void TestMainWindow::restore()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, settings);
    QFETCH(int, commPort);
    QFETCH(int, handshaking);
    QFETCH(bool, echo);
    QFETCH(bool, warned);
    const QStringList keys{"Settings", "CommPort", "Handshaking", "Echo"};
    QHash<QString, QString> values;
    for (int i = 0; i < 4; ++i)
        if (stored[i] != "-")
            values.insert(keys[i], stored[i]);
    WindowRig rig(values);
    if (warned)
        rig.prompter.expectMessage(Prompter::Answer::Ok);
    rig.create();
    SerialPort &port = rig.window->session().port();
    QCOMPARE(port.settings(), settings);
    QCOMPARE(port.commPort(), commPort);
    QCOMPARE(port.handshaking(), handshaking);
    QCOMPARE(rig.window->session().echoOn(), echo);
    QString why;
    QVERIFY2(rig.prompter.verify(&why), qPrintable(why));
    if (warned) {
        QCOMPARE(int(rig.prompter.messages().first().icon), int(Prompter::Icon::Warning));
        QCOMPARE(rig.prompter.messages().first().title, QStringLiteral("Kestrun Terminal"));
    }
}

void TestMainWindow::shutdownWithPortClosedAsksNothing()
{
    WindowRig rig;
    rig.create();
    QSignalSpy ended(rig.window.get(), &MainWindow::ended);
    rig.window->show();
    QVERIFY(rig.window->close());
    QCOMPARE(ended.size(), 1);
    QVERIFY(rig.prompter.asked().isEmpty());
}

void TestMainWindow::shutdownWithBlockedOutput()
{
    WindowRig rig;
    rig.create();
    MainWindow &w = *rig.window;
    SerialPort &port = w.session().port();
    QSignalSpy ended(&w, &MainWindow::ended);
    w.show();
    w.session().connection().toggle();
    QVERIFY(port.portOpen());
    rig.device->setBlocked(true);
    port.output("pending");
    rig.clock.setAutoStep(1000);   // every reading of the clock moves a second

    // Abort: the window stays, the port stays open with its output.
    rig.prompter.expectMessage(Prompter::Answer::Abort);
    QVERIFY(!w.close());
    QCOMPARE(ended.size(), 0);
    QVERIFY(port.portOpen());
    auto asked = rig.prompter.messages();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].text, QStringLiteral("Data cannot be sent"));
    QCOMPARE(int(asked[0].buttons), int(Prompter::Buttons::AbortRetryIgnore));
    QCOMPARE(int(asked[0].icon), int(Prompter::Icon::Question));
    QCOMPARE(asked[0].title, QStringLiteral("Kestrun Terminal"));

    // Retry asks again after another ten seconds; Ignore closes the port and ends.
    rig.prompter.expectMessage(Prompter::Answer::Retry);
    rig.prompter.expectMessage(Prompter::Answer::Ignore);
    QVERIFY(w.close());
    QCOMPARE(rig.prompter.messages().size(), 3);
    QVERIFY(!port.portOpen());
    QCOMPARE(ended.size(), 1);
    QString why;
    QVERIFY2(rig.prompter.verify(&why), qPrintable(why));
}

void TestMainWindow::exitAnsweredAbortKeepsRunning()
{
    WindowRig rig;
    rig.create();
    MainWindow &w = *rig.window;
    QSignalSpy ended(&w, &MainWindow::ended);
    w.show();
    w.session().connection().toggle();
    rig.device->setBlocked(true);
    w.session().port().output("pending");
    rig.clock.setAutoStep(1000);
    rig.prompter.expectMessage(Prompter::Answer::Abort);
    rig.action("mnuFileExit")->trigger();
    QVERIFY(w.isVisible());
    QCOMPARE(ended.size(), 0);
    QVERIFY(w.session().port().portOpen());
    QVERIFY(rig.action("mnuOpen")->isChecked());
}

void TestMainWindow::toolBarDispatchByKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("item");
    QTest::newRow("OpenLogFile") << "OpenLogFile" << "mnuOpenLog";
    QTest::newRow("CloseLogFile") << "CloseLogFile" << "mnuCloseLog";
    QTest::newRow("DialPhoneNumber") << "DialPhoneNumber" << "mnuDial";
    QTest::newRow("HangUpPhone") << "HangUpPhone" << "mnuHangUp";
    QTest::newRow("Properties") << "Properties" << "mnuProperties";
    QTest::newRow("TransmitTextFile") << "TransmitTextFile" << "mnuSendText";
    QTest::newRow("letter case differs") << "properties" << "";
    QTest::newRow("unknown") << "Import" << "";
}

void TestMainWindow::toolBarDispatchByKey()
{
    QFETCH(QString, key);
    QFETCH(QString, item);
    WindowRig rig;
    rig.create();
    // Watch every menu item; the commands themselves are disconnected so nothing is asked.
    QHash<QString, int> fired;
    for (QAction *a : rig.window->findChildren<QAction *>()) {
        if (!a->objectName().startsWith("mnu"))
            continue;
        a->disconnect(rig.window.get());
        a->setEnabled(true);
        const QString name = a->objectName();
        connect(a, &QAction::triggered, [&fired, name] { ++fired[name]; });
    }
    rig.window->buttonClick(key);
    if (item.isEmpty()) {
        QVERIFY(fired.isEmpty());
    } else {
        QCOMPARE(fired.size(), 1);
        QCOMPARE(fired.value(item), 1);
    }
}

void TestMainWindow::portToggleFromMenuAndIndicator()
{
    WindowRig rig;
    rig.create();
    MainWindow &w = *rig.window;
    w.show();
    rig.action("mnuOpen")->trigger();
    QVERIFY(w.session().port().portOpen());
    QVERIFY(rig.action("mnuOpen")->isChecked());
    QVERIFY(w.connectedShown());
    QVERIFY(rig.action("mnuHangUp")->isEnabled());
    QVERIFY(rig.action("HangUpPhone")->isEnabled());
    QVERIFY(rig.action("mnuDial")->isEnabled());
    QCOMPARE(w.panelText(panelNamed("Settings")), QStringLiteral("Settings: 9600,n,8,1"));

    // The indicator picture does what the menu item does.
    QTest::mouseClick(w.findChild<QLabel *>("imgConnected"), Qt::LeftButton);
    QVERIFY(!w.session().port().portOpen());
    QVERIFY(!rig.action("mnuOpen")->isChecked());
    QVERIFY(!w.connectedShown());
    QVERIFY(!rig.action("mnuHangUp")->isEnabled());
    QVERIFY(rig.action("mnuDial")->isEnabled());
    QCOMPARE(w.panelText(panelNamed("Settings")), QStringLiteral("Settings: "));
    QCOMPARE(w.panelText(panelNamed("ConnectTime")), QString());
    QTest::mouseClick(w.findChild<QLabel *>("imgNotConnected"), Qt::LeftButton);
    QVERIFY(w.session().port().portOpen());
    QVERIFY(rig.prompter.asked().isEmpty());
}

void TestMainWindow::databaseMenu_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("portOpenBefore");
    QTest::newRow("voters, port closed") << "mnuVoters" << "b" << "flxVoters" << false;
    QTest::newRow("candidates, port open") << "mnuCandidates" << "a" << "flxCand" << true;
    QTest::newRow("results, port closed") << "mnuResults" << "c" << "flxRes" << false;
}

void TestMainWindow::databaseMenu()
{
    QFETCH(QString, item);
    QFETCH(QString, mode);
    QFETCH(QString, shown);
    QFETCH(bool, portOpenBefore);
    WindowRig rig;
    rig.create();
    MainWindow &w = *rig.window;
    if (portOpenBefore)
        w.session().connection().toggle();
    const QStringList openedBefore = rig.device->openedNames();
    rig.action(item)->trigger();
    QCOMPARE(w.session().exchangeMode(), mode);
    for (const char *grid : {"flxVoters", "flxCand", "flxRes"})
        QCOMPARE(w.gridVisible(gridNamed(grid)), shown == grid);
    QVERIFY(w.session().port().portOpen());
    // The port is opened only when it was closed.
    QCOMPARE(rig.device->openedNames().size(), openedBefore.size() + (portOpenBefore ? 0 : 1));
    QVERIFY(rig.action("mnuOpen")->isChecked());
}

void TestMainWindow::gridRowsStayAcrossModes()
{
    WindowRig rig;
    QString error;
    QFile::remove(rig.dir.filePath("election1.mdb"));
    QVERIFY(writeElectionDb(rig.dir.filePath("election1.mdb"),
                            {{{7, 3, "Pune", 1, "Asha", "", "Rao", "F", 30, "01/02/1996", "A1", "A2"}},
                             {{7, 1, "Ravi", "", "Kale", "M", 40, "03/04/1986", "B1", "B2", "X"}},
                             {}},
                            &error));
    rig.create();
    MainWindow &w = *rig.window;
    rig.action("mnuVoters")->trigger();
    rig.device->receive("$04\r");
    QTRY_COMPARE(w.session().votersGrid()->rowCount(), 1);
    rig.action("mnuCandidates")->trigger();
    rig.device->receive("$04\r");
    QTRY_COMPARE(w.session().candidatesGrid()->rowCount(), 1);
    rig.action("mnuVoters")->trigger();
    QVERIFY(w.gridVisible(gridNamed("flxVoters")));
    QCOMPARE(w.session().votersGrid()->rowCount(), 1);
    QCOMPARE(w.session().votersGrid()->index(0, 0).data().toString(), QStringLiteral("1"));
    QCOMPARE(w.findChild<QTableView *>("flxVoters")->model(), w.session().votersGrid());
}

void TestMainWindow::resultsGridShowsStoredCounts()
{
    WindowRig rig;
    QString error;
    QFile::remove(rig.dir.filePath("election1.mdb"));
    QVERIFY(writeElectionDb(rig.dir.filePath("election1.mdb"), {{}, {}, {{12, 1, 40}, {12, 2, 7}, {3, 1, 9}}}, &error));
    rig.create();
    QAbstractItemModel *grid = rig.window->session().resultsGrid();
    QCOMPARE(rig.window->findChild<QTableView *>("flxRes")->model(), grid);
    QCOMPARE(grid->columnCount(), 64);
    QCOMPARE(grid->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Candidate 1"));
    QCOMPARE(grid->headerData(63, Qt::Horizontal).toString(), QStringLiteral("Candidate 64"));
    QCOMPARE(grid->rowCount(), 2);
    bool found = false;
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (grid->headerData(r, Qt::Vertical).toString() == QLatin1String("12")) {
            found = true;
            QCOMPARE(grid->index(r, 0).data().toInt(), 40);
            QCOMPARE(grid->index(r, 1).data().toInt(), 7);
        }
    }
    QVERIFY(found);
}

void TestMainWindow::collectionAbandoned_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("another database command") << "command";
    QTest::newRow("port closed") << "close";
    QTest::newRow("port lost") << "lost";
}

void TestMainWindow::collectionAbandoned()
{
    QFETCH(QString, how);
    WindowRig rig;
    rig.create();
    MainWindow &w = *rig.window;
    w.session().connection().toggle();
    rig.device->receive("start\r");   // no exchange chosen: a line starts a collection
    QTRY_VERIFY(w.session().results().running());
    if (how == "command") {
        rig.action("mnuVoters")->trigger();
    } else if (how == "close") {
        w.session().connection().toggle();
    } else {
        rig.prompter.expectMessage(Prompter::Answer::Ok);   // the loss is reported once
        rig.device->simulateLoss();
        QTRY_VERIFY(!w.session().port().portOpen());
        QVERIFY(!rig.action("mnuOpen")->isChecked());
        QVERIFY(!w.connectedShown());
    }
    QVERIFY(!w.session().results().running());
    QString why;
    QVERIFY2(rig.prompter.verify(&why), qPrintable(why));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
