// SPDX-License-Identifier: GPL-3.0-or-later
// The main window under the offscreen platform: layout, start-up restore, shutdown, tool bar
// dispatch and the port toggle, with the operator's answers scripted.
#include "app/mainwindow.h"
#include "app/portconnection.h"
#include "app/terminalsession.h"
#include "config/settingsstore.h"
#include "exchange/resultscollection.h"
#include "serial/qserialportdevice.h"
#include "serial/serialport.h"
#include "support/electiondbfixture.h"
#include "support/eventwait.h"
#include "support/fakeclock.h"
#include "support/fakeserialdevice.h"
#include "support/ptypair.h"
#include "support/scriptedprompter.h"
#include "terminal/monitorpane.h"
#include "terminal/terminaltext.h"
#include "terminal/trafficmodel.h"

#include <QAction>
#include <QDockWidget>
#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

// The window's controls by their design names; a name that no control has stops the test.
template <typename T> T named(const std::optional<T> &control, const char *name)
{
    // qFatal ends the process, so the dereference below is not reached with an empty optional.
    // QVERIFY could not stand here, because on failure it does a plain return and this helper has
    // to return a T.
    if (!control)
        qFatal("no control is named %s", name);
    return *control;
}
// The window's accessors take enum values while the tests speak of design names. This helper and
// the three after it look the name up in the control tables and pass the result to named(), so a
// misspelt name stops the run instead of testing some other control.
Panel panelNamed(const char *key)
{
    return named(panelForKey(QString::fromLatin1(key)), key);
}
HeaderBox boxNamed(const char *name)
{
    return named(boxForName(QString::fromLatin1(name)), name);
}
Grid gridNamed(const char *name)
{
    return named(gridForName(QString::fromLatin1(name)), name);
}
WindowTimer timerNamed(const char *name)
{
    return named(timerForName(QString::fromLatin1(name)), name);
}

// Built in two steps. The constructor prepares the folder, the database and the settings file;
// create() then builds the window on them. Whatever the window reads while it starts, such as
// stored settings or a different database file, has to be put in place between the two.
struct WindowRig
{
    explicit WindowRig(const QHash<QString, QString> &stored = {})
    {
        QString error;
        writeElectionDb(dir.filePath("election1.mdb"), {}, &error);
        settings = std::make_unique<SettingsStore>(dir.filePath("settings.ini"));
        // A key absent from the hash stays absent from the store, so a test can tell a missing
        // value from a stored one. The empty hash, which is the default, gives a first start with
        // no saved properties.
        for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
            settings->setValue("Properties", it.key(), it.value());
    }
    // On the fake device, or on another one (the real port on a pseudo-terminal).
    void create(std::unique_ptr<SerialDevice> other = {})
    {
        // The prompter, the clock and the settings are passed as plain pointers and stay with the
        // rig; only the device is handed over for good.
        MainWindow::Services s;
        s.prompter = &prompter;
        s.clock = &clock;
        s.settings = settings.get();
        // With a device from the caller the member `device` stays null, so a test that passes its
        // own must not use rig.device.
        if (other) {
            s.device = std::move(other);
        } else {
            // The plain pointer is kept before the ownership goes to the window, so that tests can
            // feed and inspect the fake afterwards. It must not be used once the window is gone.
            device = new FakeSerialDevice;
            s.device.reset(device);
        }
        s.databasePath = dir.filePath("election1.mdb");
        window = std::make_unique<MainWindow>(std::move(s));
    }
    // Looks an action up by object name and gives null when there is none. Menu items and tool bar
    // buttons are both QActions, so "mnuHangUp" and "HangUpPhone" are two different results for
    // one command.
    QAction *action(const QString &name) const { return window->findChild<QAction *>(name); }

    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> settings;
    ScriptedPrompter prompter;
    FakeClock clock;
    FakeSerialDevice *device = nullptr;
    // Declared last, so that it is destroyed first: the window holds pointers to the settings,
    // prompter and clock above, and its database lies in dir.
    std::unique_ptr<MainWindow> window;
};

}   // namespace

// The tests share no state: each that needs a window builds its own WindowRig, with its own folder
// and settings file. A slot ending in _data runs before the test of the same name and supplies its
// rows.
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
    void linePanelsOnAPseudoTerminal();
    void linePanelsFollowTheModemLines();
    void monitorPane();
    void monitorPaneIsRemembered();
    void boothBoardDock();
    void noticeAndAbandonButtonHoldNothing();
};

// The rows are taken from the command table itself, so a command added there is tested without a
// change here.
void TestMainWindow::layoutAtStart_data()
{
    // Every command of the control table: its menu item, and its tool bar button where it has one.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");
    int count = 0;
    const CommandInfo *table = commandTable(&count);
    for (int i = 0; i < count; ++i) {
        const CommandInfo &c = table[i];
        QTest::newRow(c.menuName) << c.menuName << c.caption << c.enabledAtStart;
        // A null buttonKey marks a command without a button. A command with both gives two rows,
        // one named after the menu item with its caption and one named after the button with its
        // tip.
        if (c.buttonKey)
            QTest::newRow(c.buttonKey) << c.buttonKey << c.buttonTip << c.enabledAtStart;
    }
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
    // The "mnu" prefix tells the two kinds of row apart: for a menu item the caption column holds
    // the text, for a button it holds the tool tip.
    if (name.startsWith("mnu"))
        QCOMPARE(a->text(), caption);
    else
        QCOMPARE(a->toolTip(), caption);
    QCOMPARE(a->isEnabled(), enabled);
    // DTR is on from the start and the monitor pane shown, and their check marks say so; nothing
    // else is checked.
    QCOMPARE(a->isChecked(), name == QLatin1String("mnuDTREnable") || name == QLatin1String("mnuMonitor"));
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
    // The texts at start have no space after the colon, while those written later do: after a port
    // is closed the panel reads "Settings: ", as portToggleFromMenuAndIndicator expects. The two
    // forms are compared exactly.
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
    // isHidden() and not !isVisible(): the window has not been shown here, so isVisible() would be
    // false for its children whatever their own state. isHidden() tells whether the box itself was
    // hidden.
    QVERIFY(w.findChild<QWidget *>("txtTerm")->isHidden());
    QVERIFY(!rig.window->session().port().portOpen());
    QCOMPARE(rig.window->session().exchangeMode(), ExchangeMode::None);
    // With a readable database and no stored properties, the start must not put a question or a
    // warning to the operator.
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
        // Being an action with the right name is not enough: the parent has to be a QMenu for the
        // item to pass as one of a menu.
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
    // The cast relies on the Panel values running from 0 to PanelCount - 1 without a gap.
    for (int i = 0; i < PanelCount; ++i)
        QVERIFY(w.findChild<QLabel *>(panelKey(Panel(i))));
    // Unlike the commands and the panels, the boxes, grids and timers are listed by hand. A new
    // enumerator is checked only after it has been added to these lists.
    for (HeaderBox b : {HeaderBox::City, HeaderBox::Booth, HeaderBox::WardNo, HeaderBox::Seats, HeaderBox::Candidates})
        QVERIFY(w.findChild<QLineEdit *>(boxName(b)));
    // Compares the model pointers: the view must show the session's own model, so that rows added
    // by an exchange appear without being copied to the window.
    for (Grid g : {Grid::Voters, Grid::Candidates, Grid::Results})
        QCOMPARE(w.findChild<QTableView *>(gridName(g))->model(), w.session().grid(g));
    for (WindowTimer t : {WindowTimer::ConnectClock, WindowTimer::StatusReset, WindowTimer::ShortYield})
        QVERIFY(w.findChild<QTimer *>(timerName(t)));
}

// The rows show how far the restore goes after a bad value. Bad Settings leave port, handshaking
// and echo at their defaults. A bad CommPort does not stop the rest: with "17", handshaking 2 and
// echo True still take effect. A bad Handshaking keeps the port number already read, 2 in that
// row, but leaves echo off.
void TestMainWindow::restore_data()
{
    QTest::addColumn<QStringList>("stored");   // Settings, CommPort, Handshaking, Echo ("-" = missing)
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("commPort");
    QTest::addColumn<int>("handshaking");
    QTest::addColumn<bool>("echo");
    QTest::addColumn<bool>("warned");
    QTest::newRow("empty store") << QStringList{"-", "-", "-", "-"} << "9600,n,8,1" << 1 << 0 << false << false;
    // The parity letter is stored as "E" and comes back as "e", so the port's settings text is not
    // always the stored text letter for letter.
    QTest::newRow("all restored") << QStringList{"19200,E,7,2", "3", "1", "True"} << "19200,e,7,2" << 3 << 1 << true
                                  << false;
    // A stored value the port does not take is named in the warning, key and value.
    QTest::newRow("settings rejected warns and skips the rest")
        << QStringList{"9600,x,8,1", "3", "1", "True"} << "9600,n,8,1" << 1 << 0 << false << true;
    QTest::newRow("commport rejected warns")
        << QStringList{"-", "17", "2", "True"} << "9600,n,8,1" << 1 << 2 << true << true;
    QTest::newRow("commport not a number warns")
        << QStringList{"-", "abc", "-", "False"} << "9600,n,8,1" << 1 << 0 << false << true;
    QTest::newRow("handshaking rejected warns, echo not read")
        << QStringList{"-", "2", "7", "True"} << "9600,n,8,1" << 2 << 0 << false << true;
    QTest::newRow("handshaking not a number warns")
        << QStringList{"-", "-", "x", "True"} << "9600,n,8,1" << 1 << 0 << false << true;
    // Only the echo value is lenient: "yes" counts as off and gives no warning, where a garbled
    // number in the other keys does.
    QTest::newRow("echo garbled keeps off")
        << QStringList{"-", "-", "-", "yes"} << "9600,n,8,1" << 1 << 0 << false << false;
}

void TestMainWindow::restore()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, settings);
    QFETCH(int, commPort);
    QFETCH(int, handshaking);
    QFETCH(bool, echo);
    QFETCH(bool, warned);
    // In the order of the stored column; the two lists are matched by index.
    const QStringList keys{"Settings", "CommPort", "Handshaking", "Echo"};
    QHash<QString, QString> values;
    // "-" leaves the key out of the store altogether, so the row "empty store" writes nothing.
    for (int i = 0; i < 4; ++i)
        if (stored[i] != "-")
            values.insert(keys[i], stored[i]);
    WindowRig rig(values);
    // The answer has to be scripted before create(), because the restore runs, and warns, while
    // the window is being built.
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
        const QString text = rig.prompter.messages().first().text;
        // The warning names the first bad value. Of the rows that warn, just one stores Settings,
        // so that key decides first; "17" and "abc" mark the CommPort rows. The rows with a bad
        // Handshaking are checked for icon and title only.
        if (stored[0] != "-")
            QVERIFY2(text.contains(QStringLiteral("Properties/Settings = \"%1\"").arg(stored[0])), qPrintable(text));
        else if (QStringList{"17", "abc"}.contains(stored[1]))
            QVERIFY2(text.contains(QStringLiteral("Properties/CommPort = \"%1\"").arg(stored[1])), qPrintable(text));
    }
}

void TestMainWindow::shutdownWithPortClosedAsksNothing()
{
    WindowRig rig;
    rig.create();
    // The spy is connected before the close, since ended() is emitted during it: with the port
    // closed there is no output to wait for and close() is accepted at once.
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
    // Blocked before the output is written, so that the bytes stay pending and the shutdown has
    // something to wait for.
    rig.device->setBlocked(true);
    port.output("pending");
    // The deadline is measured on this clock, so ten seconds pass after about ten readings and the
    // test does not wait for them in real time.
    rig.clock.setAutoStep(1000);   // every reading of the clock moves a second

    // Abort: the window stays, the port stays open with its output. The drain is a wait of its
    // own: the close returns at once, the question comes once the deadline has passed.
    rig.prompter.expectMessage(Prompter::Answer::Abort);
    QVERIFY(!w.close());
    // QTRY_COMPARE runs the event loop while it waits. The drain goes on in that loop after
    // close() has returned, so a plain QCOMPARE here would look too early.
    QTRY_COMPARE(rig.prompter.messages().size(), 1);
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
    // Both answers are scripted ahead, because the two questions follow one another inside a
    // single wait below. With the Abort from before that makes three messages in all.
    rig.prompter.expectMessage(Prompter::Answer::Ignore);
    QVERIFY(!w.close());   // waits; the window closes when the shutdown has completed
    QTRY_COMPARE(ended.size(), 1);
    QVERIFY(!w.isVisible());
    QCOMPARE(rig.prompter.messages().size(), 3);
    QVERIFY(!port.portOpen());
    QCOMPARE(ended.size(), 1);
    QString why;
    QVERIFY2(rig.prompter.verify(&why), qPrintable(why));
}

// The same refusal reached through the Exit menu item instead of the window's close: after Abort
// the window, the port and its check mark must be as they were.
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
    QTRY_COMPARE(rig.prompter.messages().size(), 1);
    QVERIFY(w.isVisible());
    QCOMPARE(ended.size(), 0);
    QVERIFY(w.session().port().portOpen());
    QVERIFY(rig.action("mnuOpen")->isChecked());
}

// An empty item means that nothing may fire. The keys are matched with their letter case, so
// "properties" is as unknown as "Import".
void TestMainWindow::toolBarDispatchByKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("item");
    QTest::newRow("OpenLogFile") << "OpenLogFile"
                                 << "mnuOpenLog";
    QTest::newRow("CloseLogFile") << "CloseLogFile"
                                  << "mnuCloseLog";
    QTest::newRow("DialPhoneNumber") << "DialPhoneNumber"
                                     << "mnuDial";
    QTest::newRow("HangUpPhone") << "HangUpPhone"
                                 << "mnuHangUp";
    QTest::newRow("Properties") << "Properties"
                                << "mnuProperties";
    QTest::newRow("TransmitTextFile") << "TransmitTextFile"
                                      << "mnuSendText";
    QTest::newRow("letter case differs") << "properties"
                                         << "";
    QTest::newRow("unknown") << "Import"
                             << "";
}

void TestMainWindow::toolBarDispatchByKey()
{
    QFETCH(QString, key);
    QFETCH(QString, item);
    WindowRig rig;
    rig.create();
    // Watch every menu item; the commands themselves are disconnected so nothing is asked.
    QHash<QString, int> fired;
    // findChildren also returns the tool bar's actions; the prefix keeps just the menu items,
    // since a button's click has to end at one of those.
    for (QAction *a : rig.window->findChildren<QAction *>()) {
        if (!a->objectName().startsWith("mnu"))
            continue;
        // Cuts the connections from this action to the window, so the command itself does not run.
        // The counter is connected afterwards and is therefore not cut with them.
        a->disconnect(rig.window.get());
        // A disabled action does not emit triggered(), and commands such as Hang Up are disabled
        // while the port is closed. Without this their rows would count nothing.
        a->setEnabled(true);
        const QString name = a->objectName();
        connect(a, &QAction::triggered, [&fired, name] { ++fired[name]; });
    }
    rig.window->buttonClick(key);
    if (item.isEmpty()) {
        QVERIFY(fired.isEmpty());
    } else {
        // The size shows that no other menu item fired, the value that the right one fired once
        // and not twice.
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
    // Dialling is offered with the port open and closed alike; of the two call commands only Hang
    // Up follows the port.
    QVERIFY(rig.action("mnuDial")->isEnabled());
    QCOMPARE(w.panelText(panelNamed("Settings")), QStringLiteral("Settings: "));
    QCOMPARE(w.panelText(panelNamed("ConnectTime")), QString());
    // The two states have a picture each, so the click that opens the port again goes to the other
    // label.
    QTest::mouseClick(w.findChild<QLabel *>("imgNotConnected"), Qt::LeftButton);
    QVERIFY(w.session().port().portOpen());
    QVERIFY(rig.prompter.asked().isEmpty());
}

// The mode travels through the table as an int and is turned back into an ExchangeMode in the
// test.
void TestMainWindow::databaseMenu_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("portOpenBefore");
    QTest::newRow("voters, port closed") << "mnuVoters" << int(ExchangeMode::Voters) << "flxVoters" << false;
    QTest::newRow("candidates, port open") << "mnuCandidates" << int(ExchangeMode::Candidates) << "flxCand" << true;
    QTest::newRow("results, port closed") << "mnuResults" << int(ExchangeMode::Results) << "flxRes" << false;
}

void TestMainWindow::databaseMenu()
{
    QFETCH(QString, item);
    QFETCH(int, mode);
    QFETCH(QString, shown);
    QFETCH(bool, portOpenBefore);
    WindowRig rig;
    rig.create();
    MainWindow &w = *rig.window;
    if (portOpenBefore)
        w.session().connection().toggle();
    // Kept as a copy from before the command, so that the check below counts the openings it
    // caused. When the port was opened by the toggle above, that opening is already in this list.
    const QStringList openedBefore = rig.device->openedNames();
    rig.action(item)->trigger();
    QCOMPARE(w.session().exchangeMode(), ExchangeMode(mode));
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
    // The rig's constructor has already written an empty database under this name. It is replaced
    // before create(), so that the window starts on the rows below.
    QFile::remove(rig.dir.filePath("election1.mdb"));
    QVERIFY(writeElectionDb(rig.dir.filePath("election1.mdb"),
                            {{{7, 3, "Pune", 1, "Asha", "", "Rao", "F", 30, "01/02/1996", "A1", "A2"}},
                             {{7, 1, "Ravi", "", "Kale", "M", 40, "03/04/1986", "B1", "B2", "X"}},
                             {}},
                            &error));
    rig.create();
    MainWindow &w = *rig.window;
    rig.action("mnuVoters")->trigger();
    // The row appears when the unit asks "$04", not when the menu item is chosen: choosing the
    // list opens the port, and the grid fills as the exchange goes on.
    rig.device->receive("$04\r");
    QTRY_COMPARE(w.session().votersGrid()->rowCount(), 1);
    rig.action("mnuCandidates")->trigger();
    rig.device->receive("$04\r");
    QTRY_COMPARE(w.session().candidatesGrid()->rowCount(), 1);
    // Choosing the voters a second time must show the row gathered earlier; neither the change to
    // the candidates nor the return may clear the grid.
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
    // The columns are fixed at 64 and labelled from one, so candidate n is in column n - 1.
    QCOMPARE(grid->columnCount(), 64);
    QCOMPARE(grid->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Candidate 1"));
    QCOMPARE(grid->headerData(63, Qt::Horizontal).toString(), QStringLiteral("Candidate 64"));
    // Three stored records give two rows, because records with the same first number share one:
    // {12, 1, 40} and {12, 2, 7} become row "12" with 40 in column 0 and 7 in column 1.
    QCOMPARE(grid->rowCount(), 2);
    bool found = false;
    // The row is searched by its header, so the test does not depend on the order of the rows. The
    // flag makes sure that the loop did not end without having compared anything.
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

// Three ways for a running collection to end. Only the database command asks first; closing the
// port asks nothing, and a lost port is reported but gives no choice.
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
        rig.prompter.expectMessage(Prompter::Answer::Yes);   // abandon it?
        rig.action("mnuVoters")->trigger();
    } else if (how == "close") {
        w.session().connection().toggle();
    } else {
        // Changed after the window was created and still in force: the setting is looked at when
        // the port is lost. With reconnecting on, the port would not simply stay closed as
        // expected below.
        rig.settings->setReconnect(false);
        rig.prompter.expectMessage(Prompter::Answer::Ok);   // without reconnecting, the loss is reported once
        rig.device->simulateLoss();
        QTRY_VERIFY(!w.session().port().portOpen());
        QVERIFY(!rig.action("mnuOpen")->isChecked());
        QVERIFY(!w.connectedShown());
    }
    QVERIFY(!w.session().results().running());
    QString why;
    QVERIFY2(rig.prompter.verify(&why), qPrintable(why));
}

void TestMainWindow::linePanelsOnAPseudoTerminal()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    WindowRig rig;
    // Port 1 is the number used when none is stored, so mapping it to the pseudo-terminal before
    // create() makes the window open that device.
    rig.settings->setPortDevice(1, pty.slaveName());
    rig.create(std::make_unique<QSerialPortDevice>());
    MainWindow &w = *rig.window;
    auto *device = w.findChild<QLabel *>("Device");
    auto *lines = w.findChild<QLabel *>("Lines");
    auto *counts = w.findChild<QLabel *>("Counts");
    QVERIFY(device && lines && counts);
    // The settings "9600,n,8,1" are shown in the short form 9600 8N1, and the suffix tells that
    // the port is not open.
    QCOMPARE(device->text(), pty.slaveName() + QStringLiteral(" · 9600 8N1 · no flow control · closed"));
    // Whether a device has modem lines is found out by opening it, so the panel must not claim
    // that they are missing yet.
    QVERIFY(!lines->text().contains("not available"));

    w.session().trigger(Command::PortOpen);
    QVERIFY(w.session().port().portOpen());
    QCOMPARE(device->text(), pty.slaveName() + QStringLiteral(" · 9600 8N1 · no flow control"));
    // A pseudo-terminal has no modem lines: the indicators say so, and so do the line queries.
    QCOMPARE(lines->text(), QStringLiteral("Modem lines: not available"));
    QCOMPARE(counts->text(), QStringLiteral("RX 0 · TX 0"));
    // More than 999 bytes, so that the counter also shows its thousands separator: 1500 is read as
    // "1,500".
    QVERIFY(pty.writeMaster(QByteArray(1500, 'x')));
    QTRY_COMPARE(counts->text(), QStringLiteral("RX 1,500 · TX 0"));
    rig.prompter.expectMessage(Prompter::Answer::Ok);
    w.session().trigger(Command::CDHolding);
    QCOMPARE(rig.prompter.messages().last().text,
             QStringLiteral("CDHolding = not available (the device has no modem lines)"));

    // The command is a toggle, so the second trigger closes the port. The counts are then emptied,
    // not left at their last values.
    w.session().trigger(Command::PortOpen);
    QVERIFY(device->text().endsWith(" · closed"));
    QCOMPARE(counts->text(), QString());
    QString why;
    QVERIFY2(rig.prompter.verify(&why), qPrintable(why));
}

void TestMainWindow::linePanelsFollowTheModemLines()
{
    WindowRig rig;
    // Stored before create(), so the port starts with handshaking 2, which the Device panel shows
    // as RTS/CTS.
    rig.settings->setValue("Properties", "Handshaking", "2");
    rig.create();
    MainWindow &w = *rig.window;
    SerialDevice::Pins pins;
    pins.dtr = pins.rts = true;
    rig.device->setPins(pins);
    w.session().trigger(Command::PortOpen);
    auto *lines = w.findChild<QLabel *>("Lines");
    QVERIFY(w.findChild<QLabel *>("Device")->text().endsWith(" · 9600 8N1 · RTS/CTS"));
    QCOMPARE(lines->toolTip(), QStringLiteral("DTR on, RTS on, CTS off, CD off, DSR off, RI off"));
    // The pins change while the port is open and without any notification to the window, so the
    // panel can follow only through its poll; hence the QTRY_COMPARE below. DTR is left on to show
    // that an unchanged line stays as it was.
    pins.cts = pins.cd = true;
    pins.rts = false;
    rig.device->setPins(pins);   // read by the 100 ms poll
    QTRY_COMPARE(lines->toolTip(), QStringLiteral("DTR on, RTS off, CTS on, CD on, DSR off, RI off"));
    QVERIFY(!lines->text().contains("not available"));
}

void TestMainWindow::monitorPane()
{
    WindowRig rig;
    rig.create();
    MainWindow &w = *rig.window;
    w.show();
    auto *pane = w.findChild<MonitorPane *>("dckMonitor");
    QVERIFY(pane && pane->isVisible());   // shown by default
    QVERIFY(rig.action("mnuMonitor")->isChecked());
    QVERIFY(w.findChild<QMenu *>("mnuView"));

    // Terminal view: the box's text, a line break for each CR LF; typed keys take the box's path.
    w.session().trigger(Command::PortOpen);
    w.session().terminal().ShowTerminalText(QStringLiteral("CONNECT 9600\r\nVerified $01"));
    QPlainTextEdit *terminal = pane->terminalView();
    // The pane takes over new text at its refresh interval and not at once, so the comparison has
    // to wait for it.
    QTRY_COMPARE(terminal->toPlainText(), QStringLiteral("CONNECT 9600\nVerified $01"));
    // Drops what opening the port may have written, so that the check below sees the typed keys
    // alone.
    rig.device->clearWritten();
    QTest::keyClicks(terminal, QStringLiteral("AT\r"));
    QCOMPARE(rig.device->written(), QByteArray("AT\r"));   // sent ...
    // A plain wait, because the text is expected not to change: QTRY_COMPARE would succeed at
    // once, before a wrong echo had the time to appear. One refresh interval and 50 ms more give
    // it that time.
    QTest::qWait(MonitorPane::TerminalRefreshMs + 50);
    QCOMPARE(terminal->toPlainText(), QStringLiteral("CONNECT 9600\nVerified $01"));   // ... not shown without echo

    // The window's own terminal box stays hidden and is laid out only when it is shown.
    auto *box = w.findChild<QPlainTextEdit *>("txtTerm");
    QVERIFY(box->isHidden() && box->toPlainText().isEmpty());
    box->show();
    QTRY_COMPARE(box->toPlainText(), QStringLiteral("CONNECT 9600\nVerified $01"));
    box->hide();

    // A run of text without a CR (the voter exchange's "Verified ..." texts) wraps at the view's
    // columns, as it grows and when drawn afresh; without the breaks it is the box's text.
    const int columns = pane->terminalColumns();
    QVERIFY(columns >= MonitorPane::MinTerminalColumns);
    QString run;
    // The pieces are 14 characters long and numbered, so a lost or repeated part shows. With 80
    // columns, for example, the loop stops at 18 pieces, 252 characters, the first length not
    // below 245.
    for (int i = 0; run.size() < 3 * columns + 5; ++i)
        run += QStringLiteral("Verified $%1").arg(i, 4, 10, QLatin1Char('0'));
    // Sent in two parts with a cut that is not at the end of a line, so the second part has to go
    // on in a line that is partly filled.
    w.session().terminal().ShowTerminalText(run.left(columns + 3));
    QTRY_VERIFY(terminal->toPlainText().remove(QLatin1Char('\n')).endsWith(run.left(columns + 3)));
    w.session().terminal().ShowTerminalText(run.mid(columns + 3));   // continues the view's last line
    // Expects one line for "CONNECT 9600" and then the text broken at the column count, rounded
    // up. With 80 columns, 12 + 252 = 264 characters need 4 lines, so 5 in all. Joining them again
    // without breaks must give the text back.
    auto checkWrapped = [&](const QString &text) {
        const QStringList lines = terminal->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 1 + (text.size() + columns - 1) / columns);
        QCOMPARE(lines.at(1), text.left(columns));
        const QFontMetricsF metrics(terminal->font());
        for (const QString &line : lines) {
            QVERIFY2(line.size() <= columns, qPrintable(line));
            QVERIFY2(metrics.horizontalAdvance(line) <= terminal->viewport()->width(),
                     qPrintable(line));   // seen whole
        }
        QCOMPARE(lines.mid(1).join(QString()), text);
    };
    // Waits for the last number of the run, "$" and four digits, so that checkWrapped does not
    // look at a view that is only partly refreshed.
    QTRY_VERIFY(terminal->toPlainText().endsWith(run.right(5)));
    checkWrapped(QStringLiteral("Verified $01") + run);
    // The text changes while the other view is in front, so the terminal view cannot follow it
    // step by step and has to be rebuilt when it is shown again. The length stays the same, one
    // character being exchanged for another, and so does the number of lines.
    pane->showView(MonitorPane::View::Traffic);
    w.session().terminal().ShowTerminalText(QStringLiteral("\bX"));   // replaces the last character
    pane->showView(MonitorPane::View::Terminal);                      // drawn afresh
    checkWrapped(QStringLiteral("Verified $01") + run.chopped(1) + QLatin1Char('X'));

    // Traffic view: what was sent and received, one line each; Hex from the pane's button.
    pane->showView(MonitorPane::View::Traffic);
    rig.device->receive(QByteArray("OK\r\n"));
    QTableView *traffic = pane->trafficView();
    // Gives the bytes column of the newest row, or an empty string while the model has no rows, so
    // that it can be polled before anything has arrived.
    auto lastBytes = [traffic] {
        const QAbstractItemModel *m = traffic->model();
        return m->rowCount() ? m->index(m->rowCount() - 1, TrafficModel::BytesColumn).data().toString() : QString();
    };
    QTRY_COMPARE(lastBytes(), QStringLiteral("OK<CR><LF>"));
    QTest::mouseClick(w.findChild<QToolButton *>("cmdTrafficHex"), Qt::LeftButton);
    QVERIFY(rig.action("mnuTrafficHex")->isChecked());
    // The same row as before, now in hex: the switch changes how recorded traffic is shown and
    // needs no new data. O, K, CR and LF are 4F, 4B, 0D and 0A.
    QCOMPARE(lastBytes(), QStringLiteral("4F 4B 0D 0A"));
    QTest::mouseClick(w.findChild<QToolButton *>("cmdTrafficClear"), Qt::LeftButton);
    QCOMPARE(traffic->model()->rowCount(), 0);

    // View > Monitor Pane hides it (and remembers it).
    rig.action("mnuMonitor")->trigger();
    QVERIFY(!pane->isVisible());
    QVERIFY(!rig.action("mnuMonitor")->isChecked());
    QCOMPARE(rig.settings->value("Monitor", "Visible"), QStringLiteral("False"));
    rig.action("mnuMonitor")->trigger();
    QVERIFY(pane->isVisible());
    QString why;
    QVERIFY2(rig.prompter.verify(&why), qPrintable(why));
}

void TestMainWindow::monitorPaneIsRemembered()
{
    WindowRig rig;
    rig.settings->setValue("Monitor", "Height", "150");
    rig.create();
    rig.window->resize(900, 700);
    rig.window->show();
    // The docks get their real heights only once the window is on screen, so the stored height
    // cannot be checked before that.
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    auto *pane = rig.window->findChild<MonitorPane *>("dckMonitor");
    QTRY_COMPARE(pane->height(), 150);
    rig.window->resizeDocks({pane}, {220}, Qt::Vertical);
    QTRY_COMPARE(pane->height(), 220);
    // The height is written by the shutdown, so it is read from the settings right after it.
    QVERIFY(rig.window->session().shutDown());
    QCOMPARE(rig.settings->value("Monitor", "Height"), QStringLiteral("220"));

    // A second rig with its own settings file, so the height saved above plays no part here.
    WindowRig hidden;
    hidden.settings->setValue("Monitor", "Visible", "False");
    hidden.create();
    hidden.window->show();
    QVERIFY(hidden.window->findChild<MonitorPane *>("dckMonitor")->isHidden());
    QVERIFY(!hidden.action("mnuMonitor")->isChecked());
}

// View > Booths: the board's dock, hidden at start, shows the booths once read; its own close
// button unchecks the menu item.
void TestMainWindow::boothBoardDock()
{
    WindowRig rig;
    writeElectionDb(rig.dir.filePath("booths.mdb"), {{{3, 12, "Kestrun", 1}, {3, 14, "Kestrun", 1}}, {}, {}});
    // QFile::rename does not overwrite an existing file, so the empty database from the rig's
    // constructor has to go first.
    QFile::remove(rig.dir.filePath("election1.mdb"));
    QVERIFY(QFile::rename(rig.dir.filePath("booths.mdb"), rig.dir.filePath("election1.mdb")));
    rig.create();
    rig.window->show();
    auto *dock = rig.window->findChild<QDockWidget *>("dckBooths");
    QVERIFY(dock && dock->isHidden());
    QVERIFY(!rig.action("mnuBooths")->isChecked());
    rig.action("mnuBooths")->trigger();
    QVERIFY(dock->isVisible());
    QVERIFY(rig.action("mnuBooths")->isChecked());
    auto *table = dock->findChild<QTableView *>("tblBooths");
    // The booths are read after the dock is shown, so the table may still be empty at this point.
    QTRY_COMPARE(table->model()->rowCount(), 2);
    QCOMPARE(table->model()->index(0, 2).data().toString(), QString("12"));
    QVERIFY(dock->findChild<QLabel *>("lblBoothSummary")->text().startsWith("2 booths: 2 not started"));
    dock->close();
    QVERIFY(!rig.action("mnuBooths")->isChecked());
}

// The store's notice is a box that does not hold the line (not modal); the Abandon button in the
// status bar shows while its command is offered and runs it.
void TestMainWindow::noticeAndAbandonButtonHoldNothing()
{
    WindowRig rig;
    rig.create();
    MainWindow &w = *rig.window;
    w.show();
    w.showNotice(Notices::Topic::ResultsStore, QStringLiteral("The count 7 is not stored yet"));
    // The box is found by the name "notice" followed by the topic, and the same box must be
    // hidden, not merely emptied, when the topic is cleared.
    auto *notice = w.findChild<QMessageBox *>(QStringLiteral("noticeResultsStore"));
    QVERIFY(notice && notice->isVisible());
    QCOMPARE(notice->windowModality(), Qt::NonModal);
    QCOMPARE(notice->text(), QStringLiteral("The count 7 is not stored yet"));
    w.clearNotice(Notices::Topic::ResultsStore);
    QVERIFY(!notice->isVisible());

    auto *button = w.findChild<QToolButton *>(QStringLiteral("cmdAbandon"));
    QVERIFY(button && !button->isVisible());
    w.setCommandEnabled(Command::AbandonResults, true);
    QVERIFY(button->isVisible());
    w.setCommandEnabled(Command::AbandonResults, false);
    QVERIFY(!button->isVisible());

    // The hold bar under the header boxes: its text, and its button runs Start a New Collection;
    // the grid moves down to make room for it and back.
    auto *bar = w.findChild<QFrame *>(QStringLiteral("fraHold"));
    auto *startNew = w.findChild<QToolButton *>(QStringLiteral("cmdStartNewCollection"));
    auto *grid = w.findChild<QTableView *>(QStringLiteral("flxCand"));
    QVERIFY(bar && startNew && grid && !bar->isVisible());
    w.resize(1280, 900);
    // Lets the layout caused by the resize finish, so that gridTop is the settled position to
    // which the grid has to return.
    QTest::qWait(0);
    const int gridTop = grid->geometry().top();
    w.showNotice(Notices::Topic::ResultsHold, QStringLiteral("Results: the port was closed. Nothing is echoed now."));
    QVERIFY(bar->isVisible());
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lblHold"))->text(),
             QStringLiteral("Results: the port was closed. Nothing is echoed now."));
    // QRect::bottom() is the last row inside the rectangle, so a grid directly under the bar has
    // its top at bottom() + 1. No events are processed in between: showNotice itself has to have
    // moved the grid.
    QVERIFY(grid->geometry().top() >= bar->geometry().bottom());
    // Button and menu item share one action, so the button follows the enabled state of the
    // command without code of its own.
    QCOMPARE(startNew->defaultAction(), rig.action("mnuStartNewCollection"));
    w.clearNotice(Notices::Topic::ResultsHold);
    QVERIFY(!bar->isVisible());
    QCOMPARE(grid->geometry().top(), gridTop);
}

// QTEST_MAIN makes a QApplication, which widgets need; the GUI-less variant would not do here. The
// moc file is included below because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
