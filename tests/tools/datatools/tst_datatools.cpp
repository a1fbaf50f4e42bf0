// SPDX-License-Identifier: GPL-3.0-or-later
// kt-import and kt-report as scripts run them: exit codes, the refused-row report on standard
// error, the database untouched when nothing was imported.
#include "../../dataio/importfixtures.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace ImportFixtures;

namespace {

// Runs the import and report tools in a fresh directory for each test row and checks exit code,
// messages, database rows and exported files. init() builds the directory and a small
// election1.mdb before each row, and runTool() makes that directory the child's working directory,
// so that bare file names and the default database resolve there. Import tests write a CSV file,
// run the tool and count table rows by reading the database directly. Report tests compare the CSV
// export byte for byte and look into the PDF with outside programs.
struct Ran
{
    // Remains -1 if the tool never started, timed out or crashed, which no test accepts as a
    // result.
    int code = -1;
    QString out, err;
};

// The path comes from the environment variable KT_TOOLS_DIR: "import" becomes
// $KT_TOOLS_DIR/import/kt-import. The variable must be set before the test runs, otherwise no tool
// is found and code stays -1.
Ran runTool(const QString &tool, const QStringList &args, const QString &dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(qEnvironmentVariable("KT_TOOLS_DIR") + "/" + tool + "/kt-" + tool, args);
    Ran r;
    // Also false when the program could not be started, so no separate wait for the start is
    // needed.
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Read as UTF-8 whatever the locale is, since the help is also checked in Hindi and Marathi.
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
    void devanagariNameRoundTrips();
    void toolsSpeakTheLanguageAskedFor_data();
    void toolsSpeakTheLanguageAskedFor();

private:
    // Held by pointer so that init() can put a new directory in its place; the old one is deleted
    // with its files at that moment.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before each test function and before each data row, so no row sees what
// another one imported.
void TstDataTools::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // No voters, no candidates and one result: booth 1, candidate 1, 5 votes. The expected row
    // counts of the import tests start from this single ResultsList row.
    makeDatabase(m_dir->filePath("election1.mdb"), {}, {}, {{1, 1, 5}});
}

// The codes fall into three groups: 0 when something was imported, even if some rows were refused,
// 1 when the file gave nothing to import, and 2 when the options are wrong.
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
    // Here the 1 in the last column is the original row: an import that finds nothing must not
    // empty the table first.
    QTest::newRow("header only: nothing imported, database untouched")
        << QByteArray("Booth_No,Cand_No,Votes\n") << QStringList{} << 1 << "holds no rows below its header line" << 1;
    // With --append the existing row stays, so 1 + 1 gives 2. The row also covers semicolons as
    // separators and headers that are not column names.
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
    // ResultsList is the default table for the rows; a row that brings its own --table must not
    // get a second one.
    const QStringList table = options.contains("--table") ? QStringList{} : QStringList{"--table", "ResultsList"};
    const Ran r = runTool("import", table + options + QStringList{"in.csv"}, m_dir->path());
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(stderrHas), qPrintable(r.err));
    // Counted in the database itself, so the check does not depend on what the tool says it did.
    QCOMPARE(rows(m_dir->filePath("election1.mdb"), "ResultsList").size(), rowsAfter);
}

// VotersList starts empty, so votersAfter is 1 when the single CSV row was taken and 0 when the
// import was refused.
void TstDataTools::importColumnsWithoutSource_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("stderrHas");
    QTest::addColumn<int>("votersAfter");
    const QByteArray named = "Ward No,Booth No,Sl No,First Name,Middle Name,Last Name\n7,3,1,Anil,Kumar,Patil\n";
    // "Given" and "Family" are not recognised as name columns, so FName is left without a source.
    const QByteArray nameless = "Ward No,Booth No,Sl No,Given,Family\n7,3,1,Anil,Patil\n";
    QTest::newRow("names under other headers are found")
        << named << QStringList{} << 0 << "warning: City, Sex, Age, DOB, Address1, Address2 have no source column" << 1;
    // A missing FName stops the import, while the other columns without a source, such as City or
    // Age, lead to no more than a warning. --allow-empty FName in the next row turns the refusal
    // into a warning too.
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
    // Fields 4 to 6, counted from 0, are the three names. The row with --allow-empty is left out
    // because its names are empty. value(0) gives an empty list rather than failing when no row is
    // there.
    if (code == 0 && options.isEmpty())
        QCOMPARE(voters.value(0).mid(4, 3), (QVariantList{"Anil", "Kumar", "Patil"}));
}

void TstDataTools::reportCsvAndPdf()
{
    Ran r = runTool("report", {"--csv", "results.csv"}, m_dir->path());
    QCOMPARE(r.code, 0);
    QFile csv(m_dir->filePath("results.csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // The candidate name is empty because the database made by init() has no candidates; the
    // result is still exported.
    QCOMPARE(csv.readAll(), QByteArray("Booth,Candidate No,Candidate Name,Votes\n1,1,,5\n"));
    // Without any options the tool writes results-report.pdf into its working directory.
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
    // The leading apostrophe keeps a spreadsheet from treating the name as a formula. As the name
    // also holds commas and quotes, the field is quoted and each quote inside it is doubled.
    QCOMPARE(formula.readAll(),
             QByteArray("Booth,Candidate No,Candidate Name,Votes\n"
                        "1,1,\"'=HYPERLINK(\"\"http://evil.example/\"\",\"\"click\"\")\",5\n"));
    r = runTool("report", {"--database", "missing.mdb"}, m_dir->path());
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains("missing.mdb: the file does not exist"));
    QVERIFY(runTool("import", {"--version"}, m_dir->path()).out.startsWith("kt-import "));
}

// A candidate's name in Devanagari, imported from a UTF-8 CSV file, comes out of the report PDF
// as text (with the Devanagari font embedded) and out of the CSV export byte for byte.
void TstDataTools::devanagariNameRoundTrips()
{
    // The PDF can't be inspected without both programs, so the test is skipped, not failed, where
    // they are missing.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdffonts").isEmpty())
        QSKIP("pdftotext and pdffonts (poppler-utils) are not installed");
    // The candidate list is left empty for the import to fill. The voter row is needed because a
    // result names just its booth: this row ties booth 1 to ward 7, where the imported candidate 1
    // stands.
    makeDatabase(m_dir->filePath("names.mdb"), {{7, 1, "Pune", 1, "A", "", "B", "F", 30, "", "", ""}}, {}, {{1, 1, 5}});
    const QString name = QStringLiteral("अमोल पाटील");
    writeFile(m_dir->filePath("cands.csv"), "Ward No,Sl No,First Name,Last Name\n7,1,अमोल,पाटील\n");
    Ran r = runTool("import", {"--database", "names.mdb", "--table", "CandList", "cands.csv"}, m_dir->path());
    QVERIFY2(r.code == 0, qPrintable(r.err));
    r = runTool("report", {"--database", "names.mdb", "--pdf", "r.pdf", "--csv", "r.csv"}, m_dir->path());
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QFile csv(m_dir->filePath("r.csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // The text around the name is the candidate number before it and the 5 votes after it, so this
    // also checks that the imported name landed on the right result.
    QVERIFY2(QString::fromUtf8(csv.readAll()).contains(QStringLiteral(",1,") + name + QStringLiteral(",5")),
             "the CSV export holds the name as it was imported");
    QProcess text;
    // The "-" makes pdftotext write to standard output, where the test can read it.
    text.start("pdftotext", {m_dir->filePath("r.pdf"), "-"});
    QVERIFY(text.waitForFinished(60000));
    // The first name reads back whole. (Qt's PDF writer maps a vowel sign that the font draws
    // with a glyph of its own, the "ी" of "पाटील", to no text: poppler reads "पाट ल".)
    const QString pdfText = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(pdfText.contains(QStringLiteral("अमोल")) && pdfText.contains(QStringLiteral("पाट")), qPrintable(pdfText));
    QProcess fonts;
    fonts.start("pdffonts", {m_dir->filePath("r.pdf")});
    QVERIFY(fonts.waitForFinished(60000));
    const QString list = QString::fromUtf8(fonts.readAllStandardOutput());
    // Searched for as a part of the line, because an embedded subset of a font is listed with a
    // prefix before its name.
    QVERIFY2(list.contains("NotoSansDevanagari"), qPrintable(list));
    // Embedded: pdffonts' "emb" column says yes for it.
    for (const QString &line : list.split('\n'))
        if (line.contains("NotoSansDevanagari"))
            QVERIFY2(line.contains(" yes "), qPrintable(line));
}

// --lang chooses the tools' language (the help, the errors); English without it under LANG=C.
void TstDataTools::toolsSpeakTheLanguageAskedFor_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("has");
    QTest::newRow("English by default") << QStringList{"--help"} << "The language of the messages";
    QTest::newRow("Hindi") << QStringList{"--lang", "hi", "--help"} << QStringLiteral("संदेशों की भाषा");
    QTest::newRow("Marathi") << QStringList{"--lang=mr", "--help"} << QStringLiteral("संदेशांची भाषा");
    // An unknown language is no error: toolsSpeakTheLanguageAskedFor() expects exit code 0 here as
    // well, with the English text.
    QTest::newRow("unknown language: English")
        << QStringList{"--lang", "xx", "--help"} << "The language of the messages";
}

// Checked with kt-report alone. The language can be given as "--lang hi" or "--lang=mr", and
// --help after it must already use it.
void TstDataTools::toolsSpeakTheLanguageAskedFor()
{
    QFETCH(QStringList, args);
    QFETCH(QString, has);
    const Ran r = runTool("report", args, m_dir->path());
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains(has), qPrintable(r.out));
}

// No GUI application object is created in the test process; the PDF is drawn in the child process.
QTEST_GUILESS_MAIN(TstDataTools)
#include "tst_datatools.moc"
