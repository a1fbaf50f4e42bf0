// SPDX-License-Identifier: GPL-3.0-or-later
// Every tool answers --help with its usage and --version with its version, and refuses what it
// does not know with exit code 2. The settings tool runs its --set and --get steps in order.
#include "common/version.h"
#include "config/settingsstore.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Starts the command-line tools as child processes and checks their exit code, their two output
// streams and the files they leave behind. The tests reach a tool through run(), which waits for
// the process to end and hands back a Run. Data-driven tests take their rows from the function of
// the same name ending in _data. The settings and sample database tests share one temporary
// directory, so they keep apart by using different file names. What the settings tool wrote is
// read back through SettingsStore in the test process, not through the tool's own --get alone.
struct Run
{
    // Stays -1 when the process does not start, runs too long or crashes. No test expects -1, so
    // such a run fails at the exit code comparison, with both texts empty.
    int exitCode = -1;
    QString out, err;
};

// Blocks until the program ends: up to 5 seconds for it to start and 30 for it to finish. A
// process still running at the time limit is killed when the local QProcess is destroyed.
Run run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    Run r;
    // The checks depend on their order: waiting for the end makes sense only once the process has
    // started, and exitStatus() tells a crash from a normal exit only once it has ended.
    if (!p.waitForStarted(5000) || !p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

}   // namespace

class TestToolCli : public QObject
{
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void settingsStepsRunInOrder();
    void settingsRefusals_data();
    void settingsRefusals();
    void settingsValues_data();
    void settingsValues();
    void sampleDatabaseLeftAlone();
    void unknownCommand_data();
    void unknownCommand();

private:
    // Lives as long as the test object, so files from one data row are still there for the next.
    // Tests that check for a missing file therefore build its name from the row's tag.
    QTemporaryDir m_dir;
};

void TestToolCli::answers_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("usageHas");   // an option the usage must list
    QTest::newRow("kt-settings") << KT_SETTINGS_TOOL << "kt-settings"
                                 << "--set <section/key=value>";
    QTest::newRow("kt-make-sample-db") << KT_SAMPLEDB_TOOL << "kt-make-sample-db"
                                       << "--voters <n>";
    QTest::newRow("kt-boothsim") << KT_BOOTHSIM_TOOL << "kt-boothsim"
                                 << "--pty-link PATH";
}

// Help must go to standard output with nothing on standard error, and a bad option the other way
// round, so that scripts can tell an answer from a complaint by the stream alone.
void TestToolCli::answers()
{
    QFETCH(QString, program);
    QFETCH(QString, name);
    QFETCH(QString, usageHas);

    for (const QString &help : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const Run r = run(program, {help});
        QCOMPARE(r.exitCode, 0);
        // The blank after the name makes the whole program name match, and ignoring case accepts
        // "usage:" as well as "Usage:".
        QVERIFY2(r.out.startsWith(QStringLiteral("Usage: %1 ").arg(name), Qt::CaseInsensitive), qPrintable(r.out));
        QVERIFY2(r.out.contains(usageHas) && r.out.contains("--version"), qPrintable(r.out));
        QCOMPARE(r.err, QString());
    }

    const Run version = run(program, {"--version"});
    QCOMPARE(version.exitCode, 0);
    // An exact comparison: the name, one blank, the version the test was built with and one line
    // end, with nothing before or after.
    QCOMPARE(version.out, QStringLiteral("%1 %2\n").arg(name, KT_VERSION));

    const Run bad = run(program, {"--no-such-option"});
    QCOMPARE(bad.exitCode, 2);
    QVERIFY2(bad.err.startsWith(name + ": ") && bad.err.contains("no-such-option"), qPrintable(bad.err));
    QCOMPARE(bad.out, QString());
}

// Reads and writes are mixed in one command line, so the output shows whether each --get saw the
// steps before it and none of those after it.
void TestToolCli::settingsStepsRunInOrder()
{
    const QString ini = m_dir.filePath("order.ini");
    const Run r =
        run(KT_SETTINGS_TOOL,
            {"--file", ini, "--get", "Ports/Com1", "--set", "Ports/Com1=/dev/ttyUSB0", "--get", "Ports/Com1", "--set",
             "Properties/Settings=9600,n,8,1", "--get", "Properties/Settings", "--set", "Ports/Com1=/dev/ttyUSB1"});
    QCOMPARE(r.exitCode, 0);
    // The first --get runs before anything is set and prints an empty line. The second prints the
    // port just set, the third the port settings. The last --set prints nothing, and its ttyUSB1
    // must not show up here.
    QCOMPARE(r.out, QStringLiteral("\n/dev/ttyUSB0\n9600,n,8,1\n"));
    // Opened after the tool has ended, so it reads the finished file. Com1 must hold the value of
    // the second --set, not the first.
    SettingsStore store(ini);
    QCOMPARE(store.value("Ports", "Com1"), QStringLiteral("/dev/ttyUSB1"));
    QCOMPARE(store.value("Properties", "Settings"), QStringLiteral("9600,n,8,1"));   // one text, commas kept
}

// The rows hold just the arguments that follow "--file <ini>", which settingsRefusals() puts in
// front of them.
void TestToolCli::settingsRefusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("errHas");
    QTest::newRow("nothing to do") << QStringList{} << "nothing to do";
    // The row gives one --file; together with the one settingsRefusals() adds, the tool sees two.
    QTest::newRow("file twice") << QStringList{"--file", "x.ini", "--get", "A/b"} << "--file is given once";
    QTest::newRow("get without key") << QStringList{"--get", "Ports"} << "not SECTION/KEY: Ports";
    QTest::newRow("get empty key") << QStringList{"--get", "Ports/"} << "not SECTION/KEY: Ports/";
    QTest::newRow("set empty section") << QStringList{"--set", "/Com1=x"} << "not SECTION/KEY: /Com1=x";
    QTest::newRow("set empty key") << QStringList{"--set", "Ports/=x"} << "not SECTION/KEY: Ports/=x";
    QTest::newRow("set without value") << QStringList{"--set", "Ports/Com1"} << "no value: Ports/Com1";
    QTest::newRow("option without its value") << QStringList{"--get"} << "Missing value after '--get'";
    QTest::newRow("stray argument") << QStringList{"Ports/Com1"} << "unexpected argument \"Ports/Com1\"";
    // A bad step after good ones: nothing is written at all.
    QTest::newRow("bad step last") << QStringList{"--set", "Ports/Com2=/dev/x", "--set", "Ports"}
                                   << "not SECTION/KEY: Ports";
}

// These are mistakes in the command line itself, so the expected code is 2, along with a pointer
// to --help.
void TestToolCli::settingsRefusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, errHas);
    const QString ini = m_dir.filePath(QStringLiteral("refuse-%1.ini").arg(QTest::currentDataTag()));
    const Run r = run(KT_SETTINGS_TOOL, QStringList{"--file", ini} + args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(errHas) && r.err.contains("Try \"kt-settings --help\"."), qPrintable(r.err));
    // The file did not exist before the run, so its absence proves that nothing was written. For
    // "bad step last" this covers the valid Ports/Com2 step too.
    QVERIFY(!QFileInfo::exists(ini));
}

// A value the program would refuse is refused before anything is written; a known name in another
// letter case is written as the program spells it.
void TestToolCli::settingsValues_data()
{
    QTest::addColumn<QString>("step");
    // A well-formed step whose value or port is refused ends with 1, unlike the malformed command
    // lines of settingsRefusals(), which end with 2.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("errHas");
    QTest::addColumn<QString>("written");   // section/key=value read back; empty: nothing written
    QTest::newRow("port settings garbage")
        << "Properties/Settings=garbage" << 1 << "Properties/Settings = \"garbage\" is refused: Invalid Port Settings"
        << "";
    QTest::newRow("no such port") << "Ports/Com99=/dev/ttyUSB0" << 1 << "there is no port Com99"
                                  << "";
    QTest::newRow("handshaking out of range") << "Properties/Handshaking=7" << 1 << "it is a whole number from 0 to 3"
                                              << "";
    QTest::newRow("echo not a boolean") << "Properties/Echo=maybe" << 1 << "it is True or False"
                                        << "";
    QTest::newRow("traffic memory zero") << "Monitor/TrafficMemoryMiB=0" << 1 << "from 1 to 1024"
                                         << "";
    QTest::newRow("good settings") << "Properties/Settings=19200,e,7,2" << 0 << ""
                                   << "Properties/Settings=19200,e,7,2";
    QTest::newRow("letter case of a known name") << "ports/com3=/dev/ttyUSB0" << 0 << ""
                                                 << "Ports/Com3=/dev/ttyUSB0";
    // An unknown name is not an error: the tool warns, exits with 0 and still writes the value.
    QTest::newRow("unknown name: a warning")
        << "Extra/Thing=1" << 0 << "warning: Extra/Thing is not a setting Kestrun Terminal reads"
        << "Extra/Thing=1";
}

void TestToolCli::settingsValues()
{
    QFETCH(QString, step);
    QFETCH(int, code);
    QFETCH(QString, errHas);
    QFETCH(QString, written);
    const QString ini = m_dir.filePath(QStringLiteral("values-%1.ini").arg(QTest::currentDataTag()));
    const Run r = run(KT_SETTINGS_TOOL, {"--file", ini, "--set", step});
    QCOMPARE(r.exitCode, code);
    // Every text contains the empty string, so rows with an empty errHas do not check standard
    // error at all.
    QVERIFY2(r.err.contains(errHas), qPrintable(r.err));
    if (written.isEmpty()) {
        QVERIFY(!QFileInfo::exists(ini));
        return;
    }
    // Splits at the first slash and the first equals sign. For "Ports/Com3=/dev/ttyUSB0" these are
    // at 5 and 10: the section is the first 5 characters, the key the 4 from position 6, and the
    // value all from 11 on, with its own slashes kept.
    const qsizetype slash = written.indexOf('/'), eq = written.indexOf('=');
    QCOMPARE(SettingsStore(ini).value(written.left(slash), written.mid(slash + 1, eq - slash - 1)),
             written.mid(eq + 1));
}

// The first run creates the file, and the later steps rely on it. --database and --out both name
// the output file here.
void TestToolCli::sampleDatabaseLeftAlone()
{
    const QString path = m_dir.filePath("sample.mdb");
    QCOMPARE(run(KT_SAMPLEDB_TOOL, {"--database", path, "--voters", "3"}).exitCode, 0);
    const QDateTime written = QFileInfo(path).lastModified();
    // A second run leaves the file alone, and says so with a failure a script notices.
    const Run again = run(KT_SAMPLEDB_TOOL, {"--out", path, "--voters", "5"});
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.err.contains("already exists and was left as it is (--force replaces it)"), qPrintable(again.err));
    // The second run asked for 5 voters instead of 3, so an unchanged modification time shows that
    // the file was not rewritten.
    QCOMPARE(QFileInfo(path).lastModified(), written);
    // A folder that does not exist is named.
    const Run nowhere = run(KT_SAMPLEDB_TOOL, {"--database", m_dir.filePath("no/such/election1.mdb")});
    QCOMPARE(nowhere.exitCode, 1);
    QVERIFY2(nowhere.err.contains("the folder " + m_dir.filePath("no/such") + " does not exist"),
             qPrintable(nowhere.err));
}

void TestToolCli::unknownCommand_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("errIs");   // the line's beginning; the commands follow
    QTest::newRow("kt-audit") << KT_AUDIT_TOOL << "kt-audit: unknown command \"frob\": ";
    QTest::newRow("kt-central") << KT_CENTRAL_TOOL << "kt-central: unknown command \"frob\": ";
}

// An unknown command is named in one line, not answered with the whole help.
void TestToolCli::unknownCommand()
{
    QFETCH(QString, program);
    QFETCH(QString, errIs);
    const Run r = run(program, {"frob"});
    // Exit code 2, the same as for an unknown option in answers().
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.startsWith(errIs) && r.err.count('\n') == 1, qPrintable(r.err));   // one line: the commands
    QCOMPARE(r.out, QString());
}

// Runs the tests under a QCoreApplication, so no display is needed. The .moc file included below
// supplies the meta-object code for a Q_OBJECT class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestToolCli)
#include "tst_toolcli.moc"
