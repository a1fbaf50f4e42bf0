// SPDX-License-Identifier: GPL-3.0-or-later
// The commands around the data: File > Import through a scripted dialog, the conversion of an
// Access election database at start-up, and Database > Prepare Results Rows.
#include "importfixtures.h"

#include "database/electiondatabase.h"
#include "dataio/accessconversion.h"
#include "dataio/accessdatabase.h"
#include "dataio/dataiocommands.h"
#include "support/scriptedprompter.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace ImportFixtures;

namespace {

// The import dialog, scripted: Import is pressed with the request that onChoose fills in (or the
// dialog is cancelled when it returns false), and the refused rows are answered as told.
class ScriptedDialog : public ImportDialogInterface
{
public:
    std::function<bool(ImportRequest &)> onChoose;
    bool acceptOthers = true;
    QString backup;
    int progressCalls = 0;
    qint64 refused = -1;
    bool finishedCalled = false;
    QStringList refusedWhy;   // importRefused() texts
    Handlers handlers;

    void openChoices(const QString &databasePath, Handlers h) override
    {
        handlers = std::move(h);
        QTimer::singleShot(0, [this, databasePath] {
            ImportRequest r;
            r.databasePath = databasePath;
            if (onChoose && onChoose(r))
                handlers.import(r);
            else
                handlers.cancel();
        });
    }
    void importRefused(const QString &why) override
    {
        refusedWhy << why;
        handlers.cancel();   // the operator gives up
    }
    void showBackup(const QString &path) override { backup = path; }
    void showProgress(qint64, double) override { ++progressCalls; }
    void askRefusals(const RefusalLog &log, qint64) override
    {
        refused = log.count();
        handlers.refusalsAnswered(acceptOthers);
    }
    void finished(const ImportJob::Outcome &) override { finishedCalled = true; }
};

// Runs the command to its end: the value of its finished() signal, or false when it could not start.
bool runImport(ImportCommand &command)
{
    QSignalSpy done(&command, &ImportCommand::finished);
    if (!command.start())
        return false;
    if (!done.wait(60000))
        return false;
    return done.first().first().toBool();
}

}   // namespace

class TstDataioCommands : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void importWaitsForPortAndExchange_data();
    void importWaitsForPortAndExchange();
    void importThroughTheDialog();
    void replaceAsksFirst_data();
    void replaceAsksFirst();
    void importMakesAMissingDatabase_data();
    void importMakesAMissingDatabase();
    void accessElectionDatabaseConverted();
    void conversionDeclinedOrNotNeeded();
    void accessWithoutElectionTablesNotConverted();
    void prepareResultsRows();

private:
    QString db() const { return m_dir->filePath("election1.mdb"); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstDataioCommands::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TstDataioCommands::importWaitsForPortAndExchange_data()
{
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<bool>("exchangeRunning");
    QTest::addColumn<QString>("says");
    QTest::newRow("port open") << true << false << "The port is open";
    QTest::newRow("exchange running") << true << true << "An exchange with the booth unit is running";
}

void TstDataioCommands::importWaitsForPortAndExchange()
{
    QFETCH(bool, portOpen);
    QFETCH(bool, exchangeRunning);
    QFETCH(QString, says);
    makeDatabase(db());
    ScriptedPrompter prompter;
    prompter.expectMessage(Prompter::Answer::Ok);
    ScriptedDialog dialog;
    bool asked = false;
    dialog.onChoose = [&](ImportRequest &) { return asked = true; };
    ImportCommand command(prompter, dialog, db(), [&] { return dataCommandBusyReason(portOpen, exchangeRunning); });
    QVERIFY(!runImport(command));
    QVERIFY(!asked);
    QVERIFY(prompter.messages().first().text.contains(says));
    QVERIFY(prompter.verify());
}

void TstDataioCommands::importThroughTheDialog()
{
    makeDatabase(db());
    writeFile(m_dir->filePath("cands.csv"), "Ward No;Sl No;F Name\n7;1;Dora\n7;x;Emil\n7;2;Frida\n");
    ScriptedPrompter prompter;
    prompter.expectMessage(Prompter::Answer::Ok);   // the closing report
    ScriptedDialog dialog;
    dialog.onChoose = [&](ImportRequest &r) {
        r.source = SourceSpec::detect(m_dir->filePath("cands.csv"));
        r.table = "CandList";
        return true;
    };
    ImportCommand command(prompter, dialog, db(), [] { return dataCommandBusyReason(false, false); });
    QVERIFY(runImport(command));
    QCOMPARE(dialog.refused, qint64(1));
    QVERIFY(!dialog.backup.isEmpty());
    QVERIFY(dialog.finishedCalled);
    QVERIFY(prompter.messages().first().text.startsWith("2 rows imported"));
    const auto stored = rows(db(), "CandList");
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored.last().mid(0, 3), (QVariantList{7, 2, "Frida"}));
    QVERIFY(prompter.verify());
}

void TstDataioCommands::replaceAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("yes: replaced") << int(Prompter::Answer::Yes);
    QTest::newRow("no: nothing written") << int(Prompter::Answer::No);
}

// Replacing names how many rows go and the copy that keeps them; No leaves the table alone.
void TstDataioCommands::replaceAsksFirst()
{
    QFETCH(int, answer);
    const bool yes = answer == int(Prompter::Answer::Yes);
    makeDatabase(db(), {},
                 {{7, 1, "Old", "", "", "M", 40, "", "", "", ""}, {7, 2, "Older", "", "", "F", 41, "", "", "", ""}});
    writeFile(m_dir->filePath("cands.csv"), "Ward No;Sl No;F Name\n7;1;Dora\n");
    ScriptedPrompter prompter;
    prompter.expectMessage(Prompter::Answer(answer));   // replace?
    if (yes)
        prompter.expectMessage(Prompter::Answer::Ok);   // the closing report
    ScriptedDialog dialog;
    dialog.onChoose = [&](ImportRequest &r) {
        r.source = SourceSpec::detect(m_dir->filePath("cands.csv"));
        r.table = "CandList";
        return true;
    };
    ImportCommand command(prompter, dialog, db());
    QCOMPARE(runImport(command), yes);
    const QString question = prompter.messages().first().text;
    QVERIFY2(question.startsWith("Replace the rows of CandList? Its 2 rows are deleted"), qPrintable(question));
    QVERIFY2(question.contains("kept as " + QDir::toNativeSeparators(db()) + ".before-import-"), qPrintable(question));
    QCOMPARE(rows(db(), "CandList").size(), yes ? 1 : 2);
    if (yes) {
        // The copy has the name the question gave.
        const QString copy = question.mid(question.indexOf("kept as ") + 8).chopped(1);
        QVERIFY2(QFileInfo::exists(QDir::fromNativeSeparators(copy)), qPrintable(copy));
    } else {
        QCOMPARE(dialog.refusedWhy.size(), 1);
    }
    QString why;
    QVERIFY2(prompter.verify(&why), qPrintable(why));
}

void TstDataioCommands::importMakesAMissingDatabase_data()
{
    QTest::addColumn<bool>("create");      // the operator's answer
    QTest::addColumn<bool>("rowsValid");   // whether any row can be imported
    QTest::newRow("made and filled") << true << true;
    QTest::newRow("declined") << false << true;
    QTest::newRow("nothing imported: no empty file is left") << true << false;
}

// Without election1.mdb the import makes one with the three tables; it is not left behind empty.
void TstDataioCommands::importMakesAMissingDatabase()
{
    QFETCH(bool, create);
    QFETCH(bool, rowsValid);
    writeFile(m_dir->filePath("cands.csv"),
              rowsValid ? "Ward No;Sl No;F Name\n7;1;Dora\n" : "Ward No;Sl No;F Name\nx;y;Dora\n");
    ScriptedPrompter prompter;
    prompter.expectMessage(create ? Prompter::Answer::Yes : Prompter::Answer::No);   // make it?
    if (create)
        prompter.expectMessage(Prompter::Answer::Ok);   // the closing report
    ScriptedDialog dialog;
    dialog.onChoose = [&](ImportRequest &r) {
        r.source = SourceSpec::detect(m_dir->filePath("cands.csv"));
        r.table = "CandList";
        return true;
    };
    ImportCommand command(prompter, dialog, db());
    QCOMPARE(runImport(command), create && rowsValid);
    QVERIFY(prompter.messages().first().text.contains("does not exist"));
    QCOMPARE(QFileInfo::exists(db()), create && rowsValid);
    if (create && rowsValid) {
        QCOMPARE(rows(db(), "CandList").size(), 1);
        QCOMPARE(rows(db(), "VotersList").size(), 0);   // the other tables are there, empty
    }
    QString why;
    QVERIFY2(prompter.verify(&why), qPrintable(why));
}

void TstDataioCommands::accessElectionDatabaseConverted()
{
    // No writer of Access files is at hand: the Jet 4 fixture stands in for the previous system's
    // election1.mdb, its Table1 mapped onto CandList.
    if (accessFixtures().isEmpty())
        QSKIP("The Access fixtures (../shared/fixtures/access) are not there");
    QVERIFY(QFile::copy(accessFixtures() + "/jet4-types.mdb", db()));
    const QByteArray original = [&] {
        QFile f(db());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    ScriptedPrompter prompter;
    prompter.expectMessage(Prompter::Answer::Ok);   // convert?
    prompter.expectMessage(Prompter::Answer::Ok);   // converted
    const QHash<QString, AccessConversion::TableSource> sources{
        {"CandList", {"Table1", "C=WardNo,D=SlNo,A=FName,B=LName,G=DOB"}}};
    QCOMPARE(AccessConversion::offer(db(), prompter, sources), AccessConversion::Result::Converted);
    QVERIFY(prompter.verify());
    QVERIFY(prompter.messages().first().text.contains("is an Access database (Jet 4"));
    const QString closing = prompter.messages().last().text;
    QVERIFY2(closing.contains("CandList: 2 rows") && closing.contains("election1-access.mdb")
                 && closing.contains("no table VotersList, ResultsList"),
             qPrintable(closing));
    // The Access file is kept unchanged; the new file is the program's database.
    QFile kept(m_dir->filePath("election1-access.mdb"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), original);
    ElectionDatabase converted(db());
    QVERIFY2(converted.open(), qPrintable(converted.problems().join('\n')));
    auto cands = rows(db(), "CandList");
    std::sort(cands.begin(), cands.end(),
              [](const QVariantList &a, const QVariantList &b) { return a[1].toInt() < b[1].toInt(); });
    QCOMPARE(cands.value(0).mid(0, 5), (QVariantList{0, 0, "a", QString(), "b"}));
    QCOMPARE(cands.value(1).mid(0, 5), (QVariantList{2, 222, "abcdefg", QString(), "hijklmnop"}));
    QCOMPARE(cands.value(1).value(7), QVariant("1974-09-21"));
    QCOMPARE(rows(db(), "VotersList"), QList<QVariantList>{});
    // A second Access file converted later keeps the first one's copy.
    QCOMPARE(AccessConversion::keptName(db()), m_dir->filePath("election1-access-2.mdb"));
}

void TstDataioCommands::conversionDeclinedOrNotNeeded()
{
    ScriptedPrompter prompter;
    QCOMPARE(AccessConversion::offer(db(), prompter), AccessConversion::Result::NotAccess);   // no file
    makeDatabase(db());
    QCOMPARE(AccessConversion::offer(db(), prompter), AccessConversion::Result::NotAccess);   // SQLite already
    QVERIFY(prompter.verify());
    if (accessFixtures().isEmpty())
        QSKIP("The Access fixtures (../shared/fixtures/access) are not there");
    QFile::remove(db());
    QVERIFY(QFile::copy(accessFixtures() + "/jet3-types.mdb", db()));
    prompter.expectMessage(Prompter::Answer::Cancel);
    QCOMPARE(AccessConversion::offer(db(), prompter, {{"CandList", {"Table1", "C=WardNo,D=SlNo"}}}),
             AccessConversion::Result::Declined);
    QVERIFY(prompter.verify());
    QVERIFY(!QFileInfo::exists(m_dir->filePath("election1-access.mdb")));
    QVERIFY(!QFileInfo::exists(db() + ".converting"));
}

void TstDataioCommands::accessWithoutElectionTablesNotConverted()
{
    if (accessFixtures().isEmpty())
        QSKIP("The Access fixtures (../shared/fixtures/access) are not there");
    QVERIFY(QFile::copy(accessFixtures() + "/ace-assets.accdb", db()));
    ScriptedPrompter prompter;
    prompter.expectMessage(Prompter::Answer::Ok);
    QCOMPARE(AccessConversion::offer(db(), prompter), AccessConversion::Result::Failed);
    QVERIFY(prompter.messages().first().text.contains("none of the tables VotersList, CandList and ResultsList"));
    QVERIFY(prompter.messages().first().text.contains("Asset Items"));
    QVERIFY(AccessDatabase::looksLikeAccess(db()));
}

void TstDataioCommands::prepareResultsRows()
{
    // Booths 1 and 2 in ward 7, booth 3 in ward 8, booth 4 in wards 7 and 8, booths 21 and 22 in
    // ward 9, which has no candidates; booth 1 has a row already, booth 30 is no longer a booth.
    const QList<QVariantList> voters{{7, 1, "A", 1}, {7, 1, "A", 2}, {7, 2, "A", 3},  {8, 3, "B", 4},
                                     {7, 4, "C", 5}, {8, 4, "C", 6}, {9, 21, "D", 7}, {9, 22, "D", 8}};
    const QList<QVariantList> candidates{{7, 1, "Dora"}, {7, 2, "Emil"}, {8, 1, "Frida"}};
    makeDatabase(db(), voters, candidates, {{1, 2, 5}, {30, 1, 9}, {30, 2, 4}});
    ScriptedPrompter prompter;
    prompter.expectMessage(Prompter::Answer::Ok);
    QVERIFY(prepareResultsRowsCommand(prompter, db()));
    QVERIFY(prompter.verify());
    QCOMPARE(prompter.messages().first().text,
             QString("4 rows added to ResultsList (Votes 0), for booths 1 (1 row), 2 (2 rows) and 3 (1 row).\n"
                     "Booths 21 and 22 got no rows: ward 9 has no candidates in CandList.\n"
                     "Booth 4 got no rows: it is in wards 7 and 8 of VotersList; correct VotersList first.\n"
                     "ResultsList has rows of booths that are not in VotersList any more: booth 30 (2 rows). They "
                     "are left as they are."));
    QCOMPARE(rows(db(), "ResultsList"),
             (QList<QVariantList>{{1, 2, 5}, {30, 1, 9}, {30, 2, 4}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {3, 1, 0}}));
    // Run again: nothing is missing any more, and the booths that cannot get rows are named again.
    prompter.expectMessage(Prompter::Answer::Ok);
    QVERIFY(!prepareResultsRowsCommand(prompter, db()));
    const QString again = prompter.messages().last().text;
    QVERIFY2(again.startsWith("No rows were added to ResultsList.\n"
                              "Already complete (a row for every candidate of the ward): booths 1, 2 and 3.\n"
                              "Booths 21 and 22 got no rows: ward 9 has no candidates in CandList."),
             qPrintable(again));
}

QTEST_GUILESS_MAIN(TstDataioCommands)
#include "tst_dataiocommands.moc"
