// SPDX-License-Identifier: GPL-3.0-or-later
// The commands of the menus run on the session alone, without a window: the port toggle, dialling,
// a line-control command and a text transmission, each through the one dispatch by command.
#include "app/terminalsession.h"
#include "dataio/dataiocommands.h"
#include "exchange/recordgridmodel.h"
#include "modem/transmitstate.h"
#include "serial/serialport.h"
#include "support/electiondbfixture.h"
#include "support/headlesssession.h"
#include "support/scriptedprompter.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The import dialog, answered: a CSV of voters replacing the table.
class ChosenImport : public ImportDialogInterface
{
public:
    explicit ChosenImport(QString path) : m_path(std::move(path)) {}
    void openChoices(const QString &, Handlers handlers) override
    {
        m_handlers = std::move(handlers);
        QTimer::singleShot(0, [this] {
            ImportRequest request;
            request.source = SourceSpec::detect(m_path);
            request.table = QStringLiteral("VotersList");
            m_handlers.import(request);
        });
    }
    void importRefused(const QString &) override { m_handlers.cancel(); }
    void showBackup(const QString &) override {}
    void showProgress(qint64, double) override {}
    void askRefusals(const RefusalLog &, qint64) override { m_handlers.refusalsAnswered(true); }
    void finished(const ImportJob::Outcome &) override {}

private:
    QString m_path;
    Handlers m_handlers;
};

}   // namespace

class TestSessionCommands : public QObject
{
    Q_OBJECT
private slots:
    void commandsWithoutAWindow();
    void importStartsTheListsAgain();
};

void TestSessionCommands::commandsWithoutAWindow()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY2(writeElectionDb(dir.filePath("election1.mdb"), {}, &error), qPrintable(error));
    HeadlessSession h(dir.filePath("settings.ini"));
    h.options.databasePath = dir.filePath("election1.mdb");
    TerminalSession &session = h.start();

    session.trigger(Command::PortOpen);
    QVERIFY(session.port().portOpen());
    QVERIFY(h.window.commandChecked("mnuOpen"));
    QVERIFY(h.window.commandEnabled("TransmitTextFile"));

    h.prompter.expectInput(QStringLiteral("5550123"));
    session.trigger(Command::Dial);
    QCOMPARE(h.device->written(), QByteArrayLiteral("ATDT5550123\r\n"));

    h.prompter.expectInput(QStringLiteral("7"));
    session.trigger(Command::InputLen);
    QCOMPARE(session.port().inputLen(), 7);

    const QString path = dir.filePath("text.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("line one\r\nline two\r\n");
    file.close();
    h.device->clearWritten();
    h.prompter.expectFile(path);
    session.trigger(Command::SendText);
    QCOMPARE(h.device->written(), QByteArrayLiteral("line one\r\nline two\r\n"));
    QVERIFY(session.transmitState().cancelTransmit);   // the transmission has ended

    // Without a properties editor the Properties command asks nothing.
    session.trigger(Command::Properties);
    QString why;
    QVERIFY2(h.prompter.verify(&why), qPrintable(why));
}

void TestSessionCommands::importStartsTheListsAgain()
{
    QTemporaryDir dir;
    QString error;
    ElectionRows rows;
    rows.voters = {{1, 11, "Old Town", 1, "Ann", "", "Old", "F", 30, "1990-01-01", "A1", "A2"}};
    QVERIFY2(writeElectionDb(dir.filePath("election1.mdb"), rows, &error), qPrintable(error));
    const QString csv = dir.filePath("voters.csv");
    QFile file(csv);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("WardNo,BoothNo,City,SlNo,FName,MName,LName,Sex,Age,DOB,Address1,Address2\n"
               "2,12,New Town,7,Bob,,New,M,41,1980-02-02,B1,B2\n");
    file.close();

    HeadlessSession h(dir.filePath("settings.ini"));
    h.options.databasePath = dir.filePath("election1.mdb");
    h.options.importDialog = [csv] { return std::make_unique<ChosenImport>(csv); };
    TerminalSession &session = h.start();

    // One voter field sent from the old list, then the import with the port closed.
    session.trigger(Command::Voters);
    h.device->receive("$04\r");
    QTRY_COMPARE(h.device->written(), QByteArrayLiteral("$1   \r"));
    QTRY_COMPARE(session.votersGrid()->rowCount(), 1);   // shown at the next screen update
    session.trigger(Command::PortOpen);
    QVERIFY(!session.port().portOpen());
    h.prompter.expectMessage(Prompter::Answer::Yes);   // replace the voters?
    h.prompter.expectMessage(Prompter::Answer::Ok);    // the outcome
    session.trigger(Command::Import);
    QVERIFY(session.importRunning());

    // The grid is empty again and the unit is loaded from the first record of the new list.
    QTRY_VERIFY(!session.importRunning());
    QCOMPARE(session.votersGrid()->rowCount(), 0);
    session.trigger(Command::PortOpen);
    h.device->clearWritten();
    h.device->receive("$04\r");
    QTRY_COMPARE(h.device->written(), QByteArrayLiteral("$7   \r"));
    QString why;
    QVERIFY2(h.prompter.verify(&why), qPrintable(why));
}

QTEST_GUILESS_MAIN(TestSessionCommands)
#include "tst_sessioncommands.moc"
