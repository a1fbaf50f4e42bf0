// SPDX-License-Identifier: GPL-3.0-or-later
// kt-import and kt-report as scripts run them: exit codes, the refused-row report on standard
// error, the database untouched when nothing was imported.
#include "../../dataio/importfixtures.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace ImportFixtures;

namespace {

struct Ran
{
    int code = -1;
    QString out, err;
};

Ran runTool(const QString &tool, const QStringList &args, const QString &dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(qEnvironmentVariable("KT_TOOLS_DIR") + "/" + tool + "/kt-" + tool, args);
    Ran r;
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

}   // namespace

class TstDataTools : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void importExitCodes_data();
    void importExitCodes();
    void importColumnsWithoutSource_data();
    void importColumnsWithoutSource();
    void reportCsvAndPdf();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstDataTools::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    makeDatabase(m_dir->filePath("election1.mdb"), {}, {}, {{1, 1, 5}});
}

void TstDataTools::importExitCodes_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("stderrHas");
    QTest::addColumn<int>("rowsAfter");
    QTest::newRow("refused row reported, others imported")
        << QByteArray("Booth_No,Cand_No,Votes\n1,1,10\n1,x,4\n2,1,3\n") << QStringList{} << 0
        << "line 3: Cand_No: not a whole number (\"x\")" << 2;
    QTest::newRow("header only: nothing imported, database untouched")
        << QByteArray("Booth_No,Cand_No,Votes\n") << QStringList{} << 1 << "holds no rows below its header line" << 1;
    QTest::newRow("append") << QByteArray("a;b;c\n2;2;7\n") << QStringList{"--append"} << 0 << "" << 2;
    QTest::newRow("table name in any case")
        << QByteArray("Booth,Cand_No,Votes\n3,1,2\n") << QStringList{"--table", "resultslist"} << 0 << "" << 1;
    QTest::newRow("bad mapping") << QByteArray("a,b,c\n2,2,7\n") << QStringList{"--mapping", "a=Nothing"} << 2
                                 << "\"Nothing\" is not a column of the table" << 1;
}

void TstDataTools::importExitCodes()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, options);
    QFETCH(int, code);
    QFETCH(QString, stderrHas);
    QFETCH(int, rowsAfter);
    writeFile(m_dir->filePath("in.csv"), csv);
    const QStringList table = options.contains("--table") ? QStringList{} : QStringList{"--table", "ResultsList"};
    const Ran r = runTool("import", table + options + QStringList{"in.csv"}, m_dir->path());
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(stderrHas), qPrintable(r.err));
    QCOMPARE(rows(m_dir->filePath("election1.mdb"), "ResultsList").size(), rowsAfter);
}

void TstDataTools::importColumnsWithoutSource_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("stderrHas");
    QTest::addColumn<int>("votersAfter");
    const QByteArray named = "Ward No,Booth No,Sl No,First Name,Middle Name,Last Name\n7,3,1,Anil,Kumar,Patil\n";
    const QByteArray nameless = "Ward No,Booth No,Sl No,Given,Family\n7,3,1,Anil,Patil\n";
    QTest::newRow("names under other headers are found")
        << named << QStringList{} << 0 << "warning: City, Sex, Age, DOB, Address1, Address2 have no source column" << 1;
    QTest::newRow("no name column: refused")
        << nameless << QStringList{} << 1 << "FName of VotersList has no source column" << 0;
    QTest::newRow("no name column, allowed empty")
        << nameless << QStringList{"--allow-empty", "FName"} << 0 << "warning: City, FName, MName, LName, Sex" << 1;
    QTest::newRow("allowed column unknown") << nameless << QStringList{"--allow-empty", "Nickname"} << 2
                                            << "\"Nickname\" is not a column of VotersList" << 0;
}

void TstDataTools::importColumnsWithoutSource()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, options);
    QFETCH(int, code);
    QFETCH(QString, stderrHas);
    QFETCH(int, votersAfter);
    writeFile(m_dir->filePath("voters.csv"), csv);
    const Ran r =
        runTool("import", QStringList{"--table", "VotersList"} + options + QStringList{"voters.csv"}, m_dir->path());
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(stderrHas), qPrintable(r.err));
    const auto voters = rows(m_dir->filePath("election1.mdb"), "VotersList");
    QCOMPARE(voters.size(), votersAfter);
    if (code == 0 && options.isEmpty())
        QCOMPARE(voters.value(0).mid(4, 3), (QVariantList{"Anil", "Kumar", "Patil"}));
}

void TstDataTools::reportCsvAndPdf()
{
    Ran r = runTool("report", {"--csv", "results.csv"}, m_dir->path());
    QCOMPARE(r.code, 0);
    QFile csv(m_dir->filePath("results.csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QCOMPARE(csv.readAll(), QByteArray("Booth,Candidate No,Candidate Name,Votes\n1,1,,5\n"));
    r = runTool("report", {}, m_dir->path());
    QCOMPARE(r.code, 0);
    QFile pdf(m_dir->filePath("results-report.pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    // Both at once; an imported candidate name that a spreadsheet would run is written as text.
    makeDatabase(m_dir->filePath("formula.mdb"), {{7, 1, "Town", 1, "A", "", "B", "F", 30, "", "", ""}},
                 {{7, 1, "=HYPERLINK(\"http://evil.example/\",\"click\")", "", "", "M", 40, "", "", "", "c1"}},
                 {{1, 1, 5}});
    r = runTool("report", {"--database", "formula.mdb", "--pdf", "f.pdf", "--csv", "f.csv"}, m_dir->path());
    QCOMPARE(r.code, 0);
    QVERIFY(QFileInfo(m_dir->filePath("f.pdf")).size() > 0);
    QFile formula(m_dir->filePath("f.csv"));
    QVERIFY(formula.open(QIODevice::ReadOnly));
    QCOMPARE(formula.readAll(),
             QByteArray("Booth,Candidate No,Candidate Name,Votes\n"
                        "1,1,\"'=HYPERLINK(\"\"http://evil.example/\"\",\"\"click\"\")\",5\n"));
    r = runTool("report", {"--database", "missing.mdb"}, m_dir->path());
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains("missing.mdb: the file does not exist"));
    QVERIFY(runTool("import", {"--version"}, m_dir->path()).out.startsWith("kt-import "));
}

QTEST_GUILESS_MAIN(TstDataTools)
#include "tst_datatools.moc"
