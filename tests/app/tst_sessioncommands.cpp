// The commands of the menus run on the session alone, without a window: the port toggle, dialling,
// a line-control command and a text transmission, each through the one dispatch by command.
#include "app/terminalsession.h"
#include "config/settingsstore.h"
#include "modem/transmitstate.h"
#include "serial/serialport.h"
#include "support/electiondbfixture.h"
#include "support/fakeclock.h"
#include "support/fakeserialdevice.h"
#include "support/fakewindowcontrols.h"
#include "support/scriptedprompter.h"
#include "terminal/textbox.h"

#include <QTemporaryDir>
#include <QtTest>

class TestSessionCommands : public QObject
{
    Q_OBJECT
private slots:
    void commandsWithoutAWindow();
};

void TestSessionCommands::commandsWithoutAWindow()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY2(writeElectionDb(dir.filePath("election1.mdb"), {}, &error), qPrintable(error));
    SettingsStore settings(dir.filePath("settings.ini"));
    FakeWindowControls window;
    StringTextBox box;
    ScriptedPrompter prompter;
    FakeClock clock;
    auto *device = new FakeSerialDevice;
    TerminalSession::Options options;
    options.databasePath = dir.filePath("election1.mdb");
    TerminalSession session(std::unique_ptr<SerialDevice>(device), window, box, prompter, clock, settings, options);
    session.startUp();

    session.trigger(Command::PortOpen);
    QVERIFY(session.port().portOpen());
    QVERIFY(window.commandChecked("mnuOpen"));
    QVERIFY(window.commandEnabled("TransmitTextFile"));

    prompter.expectInput(QStringLiteral("5550123"));
    session.trigger(Command::Dial);
    QCOMPARE(device->written(), QByteArrayLiteral("ATDT5550123\r\n"));

    prompter.expectInput(QStringLiteral("7"));
    session.trigger(Command::InputLen);
    QCOMPARE(session.port().inputLen(), 7);

    const QString path = dir.filePath("text.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("line one\r\nline two\r\n");
    file.close();
    device->clearWritten();
    prompter.expectFile(path);
    session.trigger(Command::SendText);
    QCOMPARE(device->written(), QByteArrayLiteral("line one\r\nline two\r\n"));
    QVERIFY(session.transmitState().cancelTransmit);   // the transmission has ended

    // Without a properties editor the Properties command asks nothing.
    session.trigger(Command::Properties);
    QString why;
    QVERIFY2(prompter.verify(&why), qPrintable(why));
}

QTEST_GUILESS_MAIN(TestSessionCommands)
#include "tst_sessioncommands.moc"
