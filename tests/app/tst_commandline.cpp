// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line: what each form asks for, and the working folder of a start from
// the menu, down to the start-up message that names where the database was looked for.
#include "app/commandline.h"
#include "common/version.h"
#include "support/headlesssession.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using Outcome = CommandLine::Outcome;

// Checks CommandLine in two parts: parse() runs a table of argument lists against the outcome and
// text each must give, and the other cases call enterWorkingFolder() and look at the current
// folder and the database path that come out. These cases share two things outside the object, the
// process's current folder and the menu folder on disk. init() therefore removes the menu folder
// before each case, and cleanup() restores the one and removes the other.
class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void parse_data();
    void parse();
    void shellStartKeepsTheCurrentFolder();
    void menuStartWorksInTheDataFolder();
    void menuStartNamesTheFolderWhenTheDatabaseIsMissing();
    void menuFolderInTheWayIsReported();

private:
    // Taken once, before a case has changed the current folder; cleanup() goes back to it.
    QString m_startDir;
};

void TestCommandLine::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Kestrun Terminal"));
    // Test mode makes QStandardPaths answer with locations apart from the user's own data. It is
    // set before init() first deletes the menu folder.
    QStandardPaths::setTestModeEnabled(true);
    m_startDir = QDir::currentPath();
}

void TestCommandLine::init()
{
    // Both calls are needed as the path may hold a folder or, as in
    // menuFolderInTheWayIsReported(), a plain file; the one that does not fit does nothing.
    QDir(CommandLine::menuFolder()).removeRecursively();
    QFile::remove(CommandLine::menuFolder());
}

void TestCommandLine::cleanup()
{
    // The folder is left before it is removed, since some platforms refuse to delete a process's
    // current folder.
    QDir::setCurrent(m_startDir);
    QDir(CommandLine::menuFolder()).removeRecursively();
    QFile::remove(CommandLine::menuFolder());
}

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<QString>("textHas");
    QTest::addColumn<bool>("endsEarly");   // before the application object takes Qt's options out

    // Adjacent literals are joined here, so KT_VERSION must be a string literal macro.
    const QString version = QStringLiteral("Kestrun Terminal " KT_VERSION "\n");
    QTest::newRow("none") << QStringList{} << Outcome::Run << false << QString() << false;
    QTest::newRow("from menu") << QStringList{"--from-menu"} << Outcome::Run << true << QString() << false;
    QTest::newRow("help") << QStringList{"--help"} << Outcome::Answer << false << "Usage: kestrun-terminal [options]"
                          << true;
    QTest::newRow("-h names the menu option") << QStringList{"-h"} << Outcome::Answer << false << "--from-menu" << true;
    QTest::newRow("version") << QStringList{"--version"} << Outcome::Answer << false << version << true;
    QTest::newRow("-v") << QStringList{"-v"} << Outcome::Answer << false << version << true;
    QTest::newRow("help wins over an error")
        << QStringList{"--bogus", "--help"} << Outcome::Answer << false << "Usage:" << true;
    QTest::newRow("unknown option") << QStringList{"--bogus"} << Outcome::UsageError << false
                                    << "kestrun-terminal: Unknown option 'bogus'." << true;
    // Read as --from-menu and not as the bundled letters -f, -r, -o and so on.
    QTest::newRow("single dash word is one option")
        << QStringList{"-from-menu"} << Outcome::Run << true << QString() << false;
    QTest::newRow("a file name") << QStringList{"election1.mdb"} << Outcome::UsageError << false
                                 << "unexpected argument \"election1.mdb\"" << true;
    QTest::newRow("value given to the flag") << QStringList{"--from-menu=yes"} << Outcome::UsageError << false
                                             << "kestrun-terminal: Unexpected value after '--from-menu'." << true;
    // Qt's own options are single-dash words: the error waits until the application took them out.
    QTest::newRow("possibly a Qt option")
        << QStringList{"-platform", "xcb"} << Outcome::UsageError << false << "Unknown option 'platform'" << false;
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, args);
    QFETCH(Outcome, outcome);
    QFETCH(bool, fromMenu);
    QFETCH(QString, textHas);
    QFETCH(bool, endsEarly);

    const CommandLine cmd = CommandLine::parse(QStringList{"/usr/bin/kestrun-terminal"} + args);
    QCOMPARE(cmd.outcome(), outcome);
    // For the other outcomes the fromMenu column is only a filler and is not compared.
    if (outcome == Outcome::Run)
        QCOMPARE(cmd.fromMenu(), fromMenu);
    // An empty textHas asks for no text at all; contains() would accept any text for it.
    if (textHas.isEmpty())
        QVERIFY2(cmd.text().isEmpty(), qPrintable(cmd.text()));
    else
        QVERIFY2(cmd.text().contains(textHas), qPrintable(cmd.text()));
    if (outcome == Outcome::UsageError)
        QVERIFY(cmd.text().endsWith("Try \"kestrun-terminal --help\".\n"));
    QCOMPARE(cmd.endsBeforeApplication(), endsEarly);
}

void TestCommandLine::shellStartKeepsTheCurrentFolder()
{
    QTemporaryDir here;
    QVERIFY(QDir::setCurrent(here.path()));
    const CommandLine cmd = CommandLine::parse({QStringLiteral("kestrun-terminal")});
    QString problem;
    QCOMPARE(cmd.enterWorkingFolder(&problem), QString());   // election1.mdb in the current folder
    // currentPath() may come back with links resolved, for instance when the temporary folder lies
    // under one, so the expected path is made canonical too.
    QCOMPARE(QDir::currentPath(), QDir(here.path()).canonicalPath());
    QVERIFY(problem.isEmpty());
    // init() removed the folder, so if it existed now this start would have created it.
    QVERIFY(!QFileInfo::exists(CommandLine::menuFolder()));
}

void TestCommandLine::menuStartWorksInTheDataFolder()
{
    const QString folder = CommandLine::menuFolder();
    QVERIFY2(folder.endsWith(QStringLiteral("/Kestrun Terminal")), qPrintable(folder));

    const CommandLine cmd = CommandLine::parse({QStringLiteral("kestrun-terminal"), QStringLiteral("--from-menu")});
    QString problem;
    const QString db = cmd.enterWorkingFolder(&problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(QDir::currentPath(), QDir(folder).canonicalPath());
    QCOMPARE(db, QDir(folder).filePath("election1.mdb"));

    // A second start finds the folder there and keeps what it holds.
    QFile keep(QDir(folder).filePath("election1.mdb"));
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.close();
    // Moves away so that the second call has to enter the folder from outside again, as the first
    // did.
    QVERIFY(QDir::setCurrent(m_startDir));
    QCOMPARE(cmd.enterWorkingFolder(&problem), db);
    QVERIFY(problem.isEmpty());
    QVERIFY(keep.exists());
}

void TestCommandLine::menuStartNamesTheFolderWhenTheDatabaseIsMissing()
{
    const CommandLine cmd = CommandLine::parse({QStringLiteral("kestrun-terminal"), QStringLiteral("--from-menu")});
    QTemporaryDir dir;
    HeadlessSession h(dir.filePath("settings.ini"));
    // The call creates the menu folder, which init() had removed, so the path it returns names a
    // database that is not there.
    h.options.databasePath = cmd.enterWorkingFolder();
    h.prompter.expectMessage(Prompter::Answer::Ok);
    h.start();
    QVERIFY(h.prompter.verify());
    const QString said = h.prompter.messages().constFirst().text;
    QVERIFY2(said.contains(QDir(CommandLine::menuFolder()).filePath("election1.mdb")), qPrintable(said));
}

void TestCommandLine::menuFolderInTheWayIsReported()
{
    // A file where the folder should be: the program goes on and says why.
    const QString folder = CommandLine::menuFolder();
    // Only the parent is made: the file below needs it, and the menu folder's own name has to stay
    // free for that file.
    QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
    QFile inTheWay(folder);
    QVERIFY(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.close();

    // A folder other than the start one, so a stray change of the current folder would show in the
    // comparison below.
    QTemporaryDir here;
    QVERIFY(QDir::setCurrent(here.path()));
    const CommandLine cmd = CommandLine::parse({QStringLiteral("kestrun-terminal"), QStringLiteral("--from-menu")});
    QString problem;
    const QString db = cmd.enterWorkingFolder(&problem);
    QCOMPARE(problem, QStringLiteral("cannot create the data folder %1").arg(folder));
    QCOMPARE(QDir::currentPath(), QDir(here.path()).canonicalPath());
    QCOMPARE(db, QDir(folder).filePath("election1.mdb"));   // the start-up message names it
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
