// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as an office runs it unaided: the results grid names its booths, status texts
// are read whole at the usual screen widths and kept in the monitor pane, the keyboard comes back
// after a transmission, every menu item has its mnemonic and the terminal views keep Ctrl+letters
// for the unit, empty seats and candidates boxes are said without holding the line, save dialogs
// say what they wrote, the Help menu, the accessible names, and a damaged Access election1.mdb at
// start-up that the window does not wait for.
#include "../dataio/importfixtures.h"

#include "app/mainwindow.h"
#include "app/terminalsession.h"
#include "common/version.h"
#include "config/settingsstore.h"
#include "database/resultsstore.h"
#include "dataio/accessdatabase.h"
#include "serial/serialport.h"
#include "support/electiondbfixture.h"
#include "support/fakeclock.h"
#include "support/fakeserialdevice.h"
#include "support/scriptedprompter.h"
#include "terminal/monitorpane.h"

#include <QAccessible>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

namespace {

// Builds a real main window around test doubles and checks what an operator would see, type or be
// asked. Each test makes its own Rig, which prepares a temporary directory with settings and,
// unless told otherwise, an election database; create() then connects the window to a scripted
// prompter, a fake clock and a fake serial device. Tests act through session commands, menu
// actions, key events or bytes received by the device, then read widgets by object name, the
// device's written bytes and the prompter's record. Database rows must exist before create(), and
// answers must be scripted before the step that asks.
struct Rig
{
    // With database false no election1.mdb is written, which leaves the path free for a test that
    // puts its own file there. create() passes the same path to the window in both cases.
    explicit Rig(const ElectionRows &rows = {}, bool database = true)
    {
        if (database)
            writeElectionDb(dir.filePath("election1.mdb"), rows);
        settings = std::make_unique<SettingsStore>(dir.filePath("settings.ini"));
    }
    // Called once the test's files are in place, since the window gets the database path here. The
    // prompter, clock and settings are lent as plain pointers and stay owned by the Rig.
    MainWindow &create()
    {
        MainWindow::Services s;
        s.prompter = &prompter;
        s.clock = &clock;
        s.settings = settings.get();
        device = new FakeSerialDevice;
        // Ownership of the device goes to the services and with them to the window. The Rig keeps
        // a bare pointer for looking at the traffic; it is null before create() and must not be
        // used once the window is gone.
        s.device.reset(device);
        s.databasePath = dir.filePath("election1.mdb");
        window = std::make_unique<MainWindow>(std::move(s));
        return *window;
    }
    // Searches the window's whole object tree and gives null when no object has both the name and
    // the type W. The default suits widgets; an action is no QWidget, so it needs find<QAction>.
    // The window must have been created.
    template <class W = QWidget> W *find(const char *name) const { return window->findChild<W *>(QLatin1String(name)); }

    // The order of the members matters: they are destroyed from last to first, so the window goes
    // before the clock, prompter and settings it points to, and the directory is removed after
    // everything that may use its files.
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> settings;
    ScriptedPrompter prompter;
    FakeClock clock;
    FakeSerialDevice *device = nullptr;
    std::unique_ptr<MainWindow> window;
};

// One row of the voters table in column order: ward, booth, city, serial number, three name parts,
// sex, age, date of birth, two address lines. voter(7, 12, 1) is serial 1 at booth 12 of ward 7.
// The birth date is left empty.
QVariantList voter(int ward, int booth, int serial)
{
    return {ward, booth, "Town", serial, "Asha", "", "Rao", "F", 30, "", "A1", "A2"};
}

// The text of a label fits in it whole.
bool readable(const QLabel *label)
{
    // Takes off the margin on both sides and 4 pixels more: a contents width of 200 with a margin
    // of 2 leaves 192 for the text. A hidden label is never readable, however short its text.
    const int room = label->contentsRect().width() - 2 * label->margin() - 4;
    return label->isVisible() && label->fontMetrics().horizontalAdvance(label->text()) <= room;
}

// Brings the layouts to rest before widths are measured or pictures taken. Handling one layout
// request can post another for a parent or child, hence the three rounds. The closing update()
// only schedules a repaint.
void settle(QWidget &w)
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    w.update();
}

}   // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row and reads its columns with
// QFETCH.
class TestWindowUse : public QObject
{
    Q_OBJECT
private slots:
    void resultsGridNamesItsBooths();
    void statusTextsReadWhole_data();
    void statusTextsReadWhole();
    void statusTextsKeptWithTheirTimes();
    void keyboardBackAfterATransmission();
    void mnemonicsAndShortcuts();
    void terminalViewKeepsCtrlLettersForTheUnit();
    void helpMenu();
    void emptySeatsSaidWithoutHoldingTheLine();
    void saveDialogsSayWhatTheyWrote_data();
    void saveDialogsSayWhatTheyWrote();
    void accessibleNames();
    void damagedAccessFileAtStartUp();
};

// The ward in a row header comes from the voters and the candidate's name from the candidates
// table, so all three tables need matching rows: booth 12 belongs to ward 7, booth 3 to ward 8.
void TestWindowUse::resultsGridNamesItsBooths()
{
    ElectionRows rows;
    rows.voters = {voter(7, 12, 1), voter(8, 3, 2)};
    rows.candidates = {{7, 1, "Dora", "", "Holm", "F", 45, "", "", "", "A1"}};
    rows.results = {{12, 1, 40}, {3, 1, 9}};
    Rig rig(rows);
    {
        // Booth 12's last collection did not complete.
        ResultsStore store(rig.dir.filePath("election1.mdb"));
        // The store lives in this block alone and is closed before create() opens the same
        // database. The audit gets a start for booth 12 with no end to it, and that is what earns
        // the booth its warning mark.
        store.open();
        AuditRecord start;
        start.kind = QStringLiteral("start");
        start.booth = QStringLiteral("12");
        start.collectionId = QStringLiteral("c12");
        store.appendAudit(start);
    }
    MainWindow &w = rig.create();
    w.resize(1280, 1024);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    rig.window->session().trigger(Command::Results);
    auto *grid = rig.find<QTableView>("flxRes");
    QVERIFY(grid->isVisible());
    const QString marked = QStringLiteral("12 (ward 7) \u26A0");
    // Booths are ordered as numbers, not as written or as text: 3 is row 0 and 12 is row 1,
    // although 12 was stored first and "12" sorts before "3" as text.
    QTRY_COMPARE(grid->model()->headerData(1, Qt::Vertical).toString(), marked);
    QCOMPARE(grid->model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("3 (ward 8)"));
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(),
             QStringLiteral("Candidate 1: Dora Holm (ward 7)"));
    // The header is wide enough for the booth and its ward, and paints the mark in its colour.
    settle(w);
    QHeaderView *header = grid->verticalHeader();
    QVERIFY2(header->width() >= header->fontMetrics().horizontalAdvance(marked),
             qPrintable(QString::number(header->width())));
    // Draws the header into an image, so the mark is checked as painted and not only as header
    // text. Setting KT_KEEP_PICTURE to a file path keeps the image for a look; the result of the
    // test does not depend on it.
    const QImage picture = header->grab().toImage();
    if (qEnvironmentVariableIsSet("KT_KEEP_PICTURE"))
        picture.save(qEnvironmentVariable("KT_KEEP_PICTURE"));
    // Limits the count to the rows of pixels that belong to section 1, booth 12, so colour
    // elsewhere in the header cannot pass the test.
    const int top = header->sectionViewportPosition(1), height = header->sectionSize(1);
    int warm = 0;
    for (int y = top; y < top + height; ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // Counts a pixel as warm when red exceeds green by more than 40 and blue by more than
            // 80. (200, 120, 40) counts, as 200 > 160 and 200 > 120; any grey fails, its three
            // parts being equal.
            warm += c.red() > c.green() + 40 && c.red() > c.blue() + 80 ? 1 : 0;
        }
    QVERIFY2(warm > 5, "no mark painted in the row header");
    QVERIFY(rig.prompter.verify());
}

void TestWindowUse::statusTextsReadWhole_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("progress");
    // Four cases at two widths make eight rows, with names such as "1280 results". The first two
    // cases have no progress text, the last two make both panels share the bar.
    for (const int width : {1280, 1366}) {
        const QByteArray w = QByteArray::number(width);
        QTest::newRow((w + " results").constData())
            << width << "Status: Results: booth 2, candidate 3 of 64: waiting for the count (12 s)"
            << "";
        QTest::newRow((w + " disconnected").constData())
            << width
            << "Status: The port /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0 was "
               "disconnected; waiting for it to come back"
            << "";
        QTest::newRow((w + " transmission and a load").constData()) << width << "Status: Sent 1,340,000 bytes in 0.0 s"
                                                                    << "Candidate list sent: 12 records in 0.3 s";
        QTest::newRow((w + " a load stopped").constData())
            << width << "Status: The port /dev/ttyUSB0 was disconnected"
            << "Voter list stopped at record 123 of 300 after 4.9 s: the port was "
               "disconnected";
    }
}

void TestWindowUse::statusTextsReadWhole()
{
    QFETCH(int, width);
    QFETCH(QString, status);
    QFETCH(QString, progress);
    Rig rig;
    MainWindow &w = rig.create();
    w.resize(width, 768);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // All four panels are filled, because they compete for one width: a status that fits alone
    // could be cut once the settings and a long connect time stand beside it.
    w.setPanelText(Panel::Status, status);
    w.setPanelText(Panel::Progress, progress);
    w.setPanelText(Panel::Settings, QStringLiteral("Settings: 115200,n,8,1.5"));
    w.setPanelText(Panel::ConnectTime, QStringLiteral("123:59:59"));
    // The panels show their texts at the screen's next update, at most five times a second.
    QTRY_COMPARE(rig.find<QLabel>("ConnectTime")->text(), QStringLiteral("123:59:59"));
    // ConnectTime was set last and has been waited for, so the panels set before it are compared
    // without waiting.
    QCOMPARE(rig.find<QLabel>("Status")->text(), status);
    QCOMPARE(rig.find<QLabel>("Progress")->text(), progress);
    settle(w);
    QVERIFY2(readable(rig.find<QLabel>("Status")), qPrintable(QString::number(rig.find<QLabel>("Status")->width())));
    // readable() demands a visible label, so Progress is measured only in the rows that give it a
    // text.
    if (!progress.isEmpty())
        QVERIFY(readable(rig.find<QLabel>("Progress")));
    QVERIFY(readable(rig.find<QLabel>("Settings")));
    QVERIFY(readable(rig.find<QLabel>("ConnectTime")));
}

void TestWindowUse::statusTextsKeptWithTheirTimes()
{
    Rig rig;
    MainWindow &w = rig.create();
    // Makes 60 different texts from a letter and a run of exclamation marks, with no digits, so
    // none replaces the one before. Step 0 is "A", step 26 is "A!", and step 59 is "H!!", since 59
    // = 2 * 26 + 7.
    for (int i = 0; i < 60; ++i)
        w.setPanelText(Panel::Status,
                       QStringLiteral("Status: step %1 of the test").arg(QChar('A' + i % 26)) + QString(i / 26, '!'));
    // A text that differs only in its numbers (a clock) takes the place of the last one.
    w.setPanelText(Panel::Progress, QStringLiteral("Voters: record 1 of 300"));
    w.setPanelText(Panel::Progress, QStringLiteral("Voters: record 2 of 300"));
    // More texts were set than the log keeps, so the oldest have dropped out and the newest stands
    // last. "step H of the test!!" right before record 2 shows that record 1 left no entry of its
    // own.
    const QStringList log = rig.find<MonitorPane>("dckMonitor")->statusLog();
    QCOMPARE(log.size(), MonitorPane::StatusKept);
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d  Voters: record 2 of 300$"))
                .match(log.last())
                .hasMatch());
    QVERIFY(log.at(log.size() - 2).endsWith(QStringLiteral("Status: step H of the test!!")));
    // Shown in the monitor pane's Status view.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    rig.find<MonitorPane>("dckMonitor")->showView(MonitorPane::View::Status);
    auto *view = rig.find<QListWidget>("lstStatusLog");
    QTRY_COMPARE(view->count(), MonitorPane::StatusKept);
    QCOMPARE(view->item(view->count() - 1)->text(), log.last());
}

void TestWindowUse::keyboardBackAfterATransmission()
{
    Rig rig;
    MainWindow &w = rig.create();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &w);
    const QString text = rig.dir.filePath("text.txt");
    ImportFixtures::writeFile(text, QByteArray(20000, 'x'));
    rig.window->session().trigger(Command::PortOpen);
    rig.prompter.expectFile(text);
    rig.window->session().trigger(Command::SendText);
    // This window is up during a transmission and may take the focus with it. The test waits until
    // it is hidden and all 20000 bytes are written before it asks where the keyboard is.
    auto *cancel = rig.find<QWidget>("frmCancelSend");
    QTRY_VERIFY(!cancel->isVisible());
    QTRY_COMPARE(rig.device->written().size(), 20000);
    // The keyboard is the main window's again: Alt+F opens the File menu.
    QTRY_COMPARE(QApplication::activeWindow(), &w);
    QVERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == &w);
    // The key goes to whatever widget has the focus, not straight to the menu bar, so the menu
    // opens only if the focus really came back to the main window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget() == rig.find<QMenu>("mnuFile"));
    QApplication::activePopupWidget()->close();
    QVERIFY(rig.prompter.verify());
}

void TestWindowUse::mnemonicsAndShortcuts()
{
    Rig rig;
    MainWindow &w = rig.create();
    // The mnemonic is the character after the first ampersand, in lower case: "&File" gives f.
    // Titles must differ across the menu bar, items only within their own menu, so itemKeys starts
    // empty for each menu.
    QSet<QChar> menuKeys;
    for (QAction *menuAction : w.menuBar()->actions()) {
        QMenu *menu = menuAction->menu();
        const QString title = menu->title();
        QVERIFY2(title.contains('&'), qPrintable(title));
        const QChar key = title.at(title.indexOf('&') + 1).toLower();
        QVERIFY2(!menuKeys.contains(key), qPrintable(title));
        menuKeys.insert(key);
        QSet<QChar> itemKeys;
        for (QAction *item : menu->actions()) {
            if (item->isSeparator())
                continue;
            const QString t = item->text();
            QVERIFY2(t.contains('&'), qPrintable(t));
            const QChar k = t.at(t.indexOf('&') + 1).toLower();
            QVERIFY2(!itemKeys.contains(k), qPrintable(title + ": " + t));
            itemKeys.insert(k);
        }
    }
    QVERIFY(menuKeys.contains('h'));   // the Help menu
    // shortcut() gives the first of an action's key sequences, so Ctrl+O has to stay ahead of
    // Ctrl+Shift+O in the list of mnuOpenLog.
    QCOMPARE(rig.find<QAction>("mnuOpenLog")->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    QCOMPARE(rig.find<QAction>("mnuFileExit")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    QCOMPARE(rig.find<QAction>("mnuKeyboardHelp")->shortcut(), QKeySequence(QStringLiteral("F1")));
    QVERIFY(rig.find<QAction>("mnuOpenLog")->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+Shift+O"))));

    // Ctrl+O from the grid opens the log's file dialog.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &w);
    // The cancel is scripted before the key is pressed, as the dialog is answered the moment it is
    // asked for. The title checked afterwards tells which dialog it was.
    rig.prompter.expectFileCancel();
    auto *grid = rig.find<QTableView>("flxCand");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_O, Qt::ControlModifier);
    QTRY_VERIFY(!rig.prompter.pending());
    QCOMPARE(rig.prompter.asked().last().text, QStringLiteral("Open Communications Log File"));
    QVERIFY(rig.prompter.verify());
}

void TestWindowUse::terminalViewKeepsCtrlLettersForTheUnit()
{
    Rig rig;
    MainWindow &w = rig.create();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &w);
    rig.window->session().trigger(Command::PortOpen);
    QPlainTextEdit *view = rig.find<MonitorPane>("dckMonitor")->terminalView();
    view->setFocus();
    // Ctrl+O is the control character 0x0F for the unit; nothing else happens.
    QTest::sendKeyEvent(QTest::Click, view, Qt::Key_O, QStringLiteral("\x0f"), Qt::ControlModifier);
    // Ctrl with a letter keeps the low five bits of its code: O is 0x4F, which leaves 0x0F.
    QTRY_COMPARE(rig.device->written(), QByteArray("\x0f"));
    QVERIFY(rig.prompter.asked().isEmpty());
    // Ctrl+Shift+O runs the command from there.
    rig.prompter.expectFileCancel();
    QTest::sendKeyEvent(QTest::Click, view, Qt::Key_O, QStringLiteral("\x0f"), Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(!rig.prompter.pending());
    // The written bytes were not cleared in between, so a single 0x0F means the second key press
    // ran the command and sent nothing to the unit, though its event carried the same character.
    QCOMPARE(rig.device->written(), QByteArray("\x0f"));
    QVERIFY(rig.prompter.verify());
}

void TestWindowUse::helpMenu()
{
    Rig rig;
    MainWindow &w = rig.create();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    rig.find<QAction>("mnuKeyboardHelp")->trigger();
    auto *keys = rig.find<QDialog>("frmKeyboard");
    QVERIFY(keys && keys->isVisible());
    // Being non-modal lets trigger() return with the window open, so the test can go on, and the
    // main window stays usable beside it.
    QCOMPARE(keys->windowModality(), Qt::NonModal);
    const QString reference = keys->findChild<QTextBrowser *>("txtKeyboard")->toPlainText();
    for (const char *expected : {"File (Alt+F)", "Open Log File...", "Ctrl+O", "Transmit Text File...", "Ctrl+T",
                                 "Ctrl+Shift+letter", "Voters", "Keyboard Reference"})
        QVERIFY2(reference.contains(QLatin1String(expected)), expected);
    keys->close();

    rig.find<QAction>("mnuAbout")->trigger();
    auto *about = rig.find<QMessageBox>("frmAbout");
    QVERIFY(about && about->isVisible());
    QCOMPARE(about->windowModality(), Qt::NonModal);
    const QString text = about->text();
    QVERIFY(text.contains(QStringLiteral("Kestrun Terminal " KT_VERSION)));
    QVERIFY(text.contains(QStringLiteral("GPL-3.0-or-later")));
    // The text of the box is HTML, so paths are compared in escaped form; a directory with an
    // ampersand in its name appears there as &amp;.
    QVERIFY2(text.contains(QDir::toNativeSeparators(QDir::currentPath()).toHtmlEscaped()), qPrintable(text));
    QVERIFY(text.contains(QDir::toNativeSeparators(rig.dir.filePath("election1.mdb")).toHtmlEscaped()));
    about->close();
    QVERIFY(rig.prompter.verify());
}

void TestWindowUse::emptySeatsSaidWithoutHoldingTheLine()
{
    ElectionRows rows;
    rows.voters = {voter(7, 3, 1)};
    Rig rig(rows);
    MainWindow &w = rig.create();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *seats = rig.find<QLineEdit>("txtseats");
    auto *cands = rig.find<QLineEdit>("txtnoofcands");
    QVERIFY(!seats->placeholderText().isEmpty() && !cands->placeholderText().isEmpty());
    // Only the seats box is left empty, so the warning can be shown to belong to that box and not
    // to the candidates box.
    w.setBoxText(HeaderBox::Candidates, QStringLiteral("4"));
    rig.window->session().trigger(Command::Voters);
    rig.device->receive("$01\r");
    QTRY_COMPARE(rig.device->written(), QByteArray("$7 \r"));   // the load goes on
    QTRY_COMPARE(w.panelText(Panel::Status),
                 QStringLiteral("Status: No.of Seats is empty: the unit receives an empty value"));
    QCOMPARE(w.boxWarning(HeaderBox::Seats), QStringLiteral("No.of Seats is empty: the unit receives an empty value"));
    QCOMPARE(seats->toolTip(), w.boxWarning(HeaderBox::Seats));
    QCOMPARE(w.boxWarning(HeaderBox::Candidates), QString());
    // The unit gets the empty value as the layout has it; nobody was asked anything.
    rig.device->clearWritten();
    // The unit sends back the value it was given, ward 7 with its padding, and gets $OK. The later
    // request $11 asks for the seats, and its answer is a bare $ and carriage return: an empty
    // value, not a missing reply.
    rig.device->receive("$7 \r");
    QTRY_COMPARE(rig.device->written(), QByteArray("$OK\r"));
    rig.device->clearWritten();
    rig.device->receive("$11\r");
    QTRY_COMPARE(rig.device->written(), QByteArray("$\r"));
    QVERIFY(rig.prompter.asked().isEmpty());
    // Typing a number clears the mark.
    QTest::keyClicks(seats, QStringLiteral("5"));
    QCOMPARE(w.boxWarning(HeaderBox::Seats), QString());
    // The tool tip may still hold other text, so it is checked only for no longer speaking of an
    // empty box.
    QVERIFY(!seats->toolTip().contains(QStringLiteral("empty")));
}

void TestWindowUse::saveDialogsSayWhatTheyWrote_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("said");
    // The answer travels through the table as an int and is turned back into a Prompter::Answer
    // where it is scripted.
    QTest::addColumn<int>("keep");   // the answer to "Replace existing file" that keeps the file
    QTest::newRow("save traffic") << "mnuTrafficSaveAs"
                                  << "traffic.txt"
                                  << "Status: The traffic view is saved in " << int(Prompter::Answer::Cancel);
    QTest::newRow("log traffic") << "mnuTrafficFile"
                                 << "flow.txt"
                                 << "Status: The traffic is logged to " << int(Prompter::Answer::No);   // appended to
    QTest::newRow("log file") << "mnuOpenLog"
                              << "terminal.log"
                              << "Status: The terminal text is logged to " << int(Prompter::Answer::No);
}

void TestWindowUse::saveDialogsSayWhatTheyWrote()
{
    QFETCH(QString, command);
    QFETCH(QString, file);
    QFETCH(QString, said);
    QFETCH(int, keep);
    Rig rig;
    MainWindow &w = rig.create();
    const QString path = rig.dir.filePath(file);
    rig.prompter.expectFile(path);
    rig.find<QAction>(qPrintable(command))->trigger();
    // The directory is new, so the first run asks for the file name alone and has nothing to
    // replace.
    QCOMPARE(rig.prompter.asked().size(), 1);
    QVERIFY(rig.prompter.asked().first().save);   // the dialog says Save
    QVERIFY2(w.panelText(Panel::Status).startsWith(said + QDir::toNativeSeparators(path)),
             qPrintable(w.panelText(Panel::Status)));
    QVERIFY(QFileInfo::exists(path));
    // A file that is there is not replaced without a question.
    if (command == QLatin1String("mnuTrafficFile"))
        rig.find<QAction>("mnuTrafficFile")->trigger();   // stops the file
    else if (command == QLatin1String("mnuOpenLog"))
        rig.find<QAction>("mnuCloseLog")->trigger();
    // Any logging was stopped above, so the command starts over and asks for a name again; saving
    // the traffic view leaves nothing running to stop. The answers are scripted in the order of
    // the questions: first the file, then whether to replace it.
    rig.prompter.expectFile(path);
    rig.prompter.expectMessage(Prompter::Answer(keep));
    rig.find<QAction>(qPrintable(command))->trigger();
    QVERIFY(rig.prompter.messages().last().text.startsWith(QStringLiteral("Replace existing file - ")));
    QString why;
    QVERIFY2(rig.prompter.verify(&why), qPrintable(why));
}

void TestWindowUse::accessibleNames()
{
    Rig rig;
    MainWindow &w = rig.create();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.setPanelText(Panel::ConnectTime, QStringLiteral("00:00:05"));
    for (const char *name :
         {"Status", "Settings", "ConnectTime", "Device", "Lines", "Counts", "imgNotConnected", "txtseats", "txtCity"}) {
        // The interface belongs to Qt's accessibility cache and must not be deleted here.
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(rig.find<QWidget>(name));
        QVERIFY2(a && !a->text(QAccessible::Name).isEmpty(), name);
    }
    QVERIFY(QAccessible::queryAccessibleInterface(rig.find<QWidget>("Lines"))
                ->text(QAccessible::Name)
                .startsWith(QStringLiteral("Modem lines: ")));
    QCOMPARE(QAccessible::queryAccessibleInterface(rig.find<QWidget>("Status"))->text(QAccessible::Description),
             QStringLiteral("Communications Port Status"));
    // The monitor's terminal view is on screen, and says so.
    QPlainTextEdit *view = rig.find<MonitorPane>("dckMonitor")->terminalView();
    QAccessibleInterface *terminal = QAccessible::queryAccessibleInterface(view);
    QVERIFY(view->isVisible());
    QVERIFY(!terminal->state().invisible && !terminal->state().offscreen);
    QCOMPARE(terminal->text(QAccessible::Name), QStringLiteral("Terminal view"));
}

void TestWindowUse::damagedAccessFileAtStartUp()
{
    const QString fixtures = ImportFixtures::accessFixtures();
    if (fixtures.isEmpty())
        QSKIP("The Access fixtures (../shared/fixtures/access) are not there");
    Rig rig({}, false);
    QFile whole(fixtures + "/jet3-types.mdb");
    QVERIFY(whole.open(QIODevice::ReadOnly));
    // Keeps the first eight tenths of the file, rounded down: 100001 bytes would become 80000. The
    // start is intact, so it still looks like an Access file, but its later pages are gone.
    ImportFixtures::writeFile(rig.dir.filePath("election1.mdb"), whole.read(whole.size() * 8 / 10));
    AccessDatabase::Limits limits = AccessDatabase::limits();
    // The limits are shared by the whole process, so the old values are kept and put back once
    // start-up has ended. The lower ones must be set before create(), which is where the start-up
    // begins.
    const AccessDatabase::Limits before = limits;
    limits.memoryMb = 128;
    limits.catalogueSeconds = 2;
    AccessDatabase::setLimits(limits);
    rig.prompter.expectMessage(Prompter::Answer::Ok);   // the damaged file
    rig.prompter.expectMessage(Prompter::Answer::Ok);   // no usable election database
    MainWindow &w = rig.create();
    // The window is up while the file is read.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.panelText(Panel::Status).startsWith(QStringLiteral("Status: Reading the Access file ")));
    // No message yet, although the window is already exposed: the reading goes on behind it and
    // has not held it up.
    QVERIFY(rig.prompter.messages().isEmpty());
    // No events are handled between the check above and this line, so the signal cannot slip past
    // before the spy listens. The wait is at most 30 seconds.
    QSignalSpy up(&w.session(), &TerminalSession::startedUp);
    QVERIFY(up.wait(30000));
    AccessDatabase::setLimits(before);
    // value(0) gives an empty message when none was shown, so the check then fails instead of
    // reading past the end of the list.
    QVERIFY2(rig.prompter.messages().value(0).text.contains(QStringLiteral("damaged Access file")),
             qPrintable(rig.prompter.messages().value(0).text));
    QString why;
    QVERIFY2(rig.prompter.verify(&why), qPrintable(why));
    QCOMPARE(QFileInfo(rig.dir.filePath("election1.mdb")).size(), whole.size() * 8 / 10);   // left as it was
}

// Widgets need a QApplication, which this macro creates; the guiless one used for session tests
// would not do.
QTEST_MAIN(TestWindowUse)
#include "tst_windowuse.moc"
