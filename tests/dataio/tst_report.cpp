// SPDX-License-Identifier: GPL-3.0-or-later
// The results report: its arrangement by ward, the booths still missing and the audit trail's
// marks, the PDF's text (pdftotext) with the trail's latest checkpoint under the signature lines,
// and the CSV export.
#include "importfixtures.h"

#include "database/auditrecord.h"
#include "database/resultsreadout.h"
#include "dataio/dataiocommands.h"
#include "dataio/reportdocument.h"
#include "dataio/resultsreport.h"
#include "signing/checkpoint.h"
#include "signing/trailsigner.h"
#include "support/csvfile.h"
#include "support/scriptedprompter.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QUrl>

using namespace ImportFixtures;

namespace {

// Ward 7: booths 1 and 2, candidates 1 Dora Holm and 2 Emil Nyberg; ward 8: booth 3, candidate 1
// Frida Ek. Booth 1 counted, booth 2 only prepared (zeros), booth 3 counted; booth 9 is in
// ResultsList only.
void makeSmallSet(const QString &path)
{
    // Each booth row begins with ward and booth, each candidate row with ward and number, and each
    // count row is booth, candidate, votes. The numbers tell the cases apart: booth 1 adds up to
    // 120 + 81 = 201, booth 2 has rows that hold only zeros, and {9, 4, 7} names a booth and a
    // candidate that the first two lists do not have.
    makeDatabase(path, {{7, 1, "Kestrun", 1}, {7, 2, "Kestrun", 2}, {8, 3, "Mill", 3}},
                 {{7, 1, "Dora", "", "Holm", "F", 45, "", "", "", "A1"},
                  {7, 2, "Emil", "J", "Nyberg", "M", 52, "", "", "", "B2"},
                  {8, 1, "Frida", "", "Ek", "F", 39, "", "", "", "C3"}},
                 {{1, 1, 120}, {1, 2, 81}, {2, 1, 0}, {2, 2, 0}, {3, 1, 55}, {9, 4, 7}});
}

// Audit rows: booth 1's collection complete; booth 3's newest collection started and not
// completed, its candidate 1 echoed without a count after it.
void addAuditTrail(const QString &path)
{
    // The connection is opened under a name of its own and used only in the inner block, so that
    // the QSqlDatabase and QSqlQuery objects are gone before removeDatabase() is called. Qt warns
    // that the connection is still in use if either one outlives that call.
    const QString name = "audit-fixture";
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY2(q.exec(AuditRecord::createTableStatement()), qPrintable(q.lastError().text()));
        // The columns are Seq, CollectionId, Kind, Booth and CandNo; start and complete rows have
        // no candidate. Booth 3 has two collections on purpose: c2 has a count for candidate 1 at
        // Seq 9, but the later c3 ends with the echo at Seq 11. A reader that mixed the two would
        // take candidate 1 as acknowledged.
        const QList<QVariantList> rows{{1, "c1", "start", "1", QVariant()}, {2, "c1", "echo", "1", 1},
                                       {3, "c1", "count", "1", 1},          {4, "c1", "echo", "1", 2},
                                       {5, "c1", "count", "1", 2},          {6, "c1", "complete", "1", QVariant()},
                                       {7, "c2", "start", "3", QVariant()}, {8, "c2", "echo", "3", 1},
                                       {9, "c2", "count", "3", 1},          {10, "c3", "start", "3", QVariant()},
                                       {11, "c3", "echo", "3", 1}};
        for (const QVariantList &r : rows) {
            // Five values are bound by position, so each list above must keep the order of the
            // placeholders. PrevHash and Hash stay empty: these rows form no hash chain, and the
            // marks tested here are expected without one.
            q.prepare("INSERT INTO ResultsAudit (Seq, TimeUtc, CollectionId, Kind, Booth, CandNo, Device, Reason, "
                      "PrevHash, Hash) "
                      "VALUES (?, '2026-01-01T00:00:00.000Z', ?, ?, ?, ?, 'pty', '', '', '')");
            for (const QVariant &v : r)
                q.addBindValue(v);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
    }
    QSqlDatabase::removeDatabase(name);
}

// Returns an empty string when pdftotext cannot be started, runs for more than a minute or exits
// with an error. Pages come separated by form feeds, which longWardAcrossPages() uses to split
// them.
QString pdfText(const QString &pdf)
{
    QProcess p;
    // With -layout the cells of a table row stay on one text line, which the row patterns of the
    // tests depend on; the final "-" sends the text to standard output.
    p.start("pdftotext", {"-layout", pdf, "-"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

}   // namespace

class TstReport : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before every test function, so each one starts with a fresh small set and
    // may add audit rows or checkpoints without affecting the others.
    void init();
    void arrangedByWard();
    void auditTrailMarks();
    void pdfHoldsEveryBoothCandidateAndTotal();
    void checkpointAndItsQrCodeUnderTheSignatures();
    void longWardAcrossPages();
    void csvExport();
    void placeholdersInNamesStayText();

private:
    // Valid only after init() has made the directory. The name ends in .mdb, but the helpers here
    // open the file with the QSQLITE driver; the report prints this file name, and the PDF test
    // looks for it.
    QString db() const { return m_dir->filePath("election1.mdb"); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstReport::init()
{
    // Assigning the new directory destroys the previous one, which removes the files of the test
    // before.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    makeSmallSet(db());
}

void TstReport::arrangedByWard()
{
    // The small set has no audit table yet, so the report has to be built without a trail and say
    // so.
    const ResultsReport report = ResultsReport::build(ResultsReadout::read(db()));
    QVERIFY(!report.auditTrail);
    QCOMPARE(report.wards.size(), 3);
    const auto &w7 = report.wards[0];
    QCOMPARE(w7.title, QString("Ward 7"));
    QCOMPARE(w7.candidates.size(), 2);
    // The name parts are joined by single spaces, and an empty middle name leaves no gap: "Dora",
    // "", "Holm" becomes "Dora Holm".
    QCOMPARE(w7.candidates[1].name, QString("Emil J Nyberg"));
    QCOMPARE(w7.candidates[0].total, qint64(120));
    QCOMPARE(w7.candidates[1].total, qint64(81));
    QCOMPARE(w7.booths[0].total, qint64(201));
    QCOMPARE(w7.total, qint64(201));
    // Booth 2 does have rows in ResultsList, but all of them are zero, and that counts as not
    // collected.
    QCOMPARE(w7.notCollected(), QList<QVariant>{2});
    QCOMPARE(report.wards[1].title, QString("Ward 8"));
    QCOMPARE(report.wards[1].notCollected(), QList<QVariant>{});
    // Booth 9 is not in VotersList: shown apart, with its candidate number only.
    const auto &unknown = report.wards[2];
    QCOMPARE(unknown.title, QString("Ward not known"));
    QVERIFY(unknown.note.contains("not in VotersList: booth 9"));
    QCOMPARE(unknown.candidates.size(), 1);
    QVERIFY(!unknown.candidates[0].listed);
    QCOMPARE(unknown.total, qint64(7));
}

void TstReport::auditTrailMarks()
{
    addAuditTrail(db());
    const ResultsReport report = ResultsReport::build(ResultsReadout::read(db()));
    QVERIFY(report.auditTrail);
    QCOMPARE(report.wards[0].incomplete(), QList<QVariant>{});
    // Booth 3 is judged by its newest collection, c3, which has a start and no complete row. Booth
    // 1's only collection, c1, was completed, so ward 7 lists nothing.
    QCOMPARE(report.wards[1].incomplete(), QList<QVariant>{3});
    QCOMPARE(report.wards[1].unacknowledged(), QStringList{"booth 3, candidate 1"});
    QCOMPARE(report.wards[0].unacknowledged(), QStringList{});
    // The missing booths follow from the counts and not from the trail: booth 2 stays listed
    // although no audit row mentions it.
    QCOMPARE(report.wards[0].notCollected(), QList<QVariant>{2});
}

void TstReport::pdfHoldsEveryBoothCandidateAndTotal()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (Debian poppler-utils) is not installed");
    addAuditTrail(db());
    // KT_KEEP_PDF puts the PDF at a path that outlives the temporary directory, for looking at it
    // by eye. The three PDF tests share the variable, so run a single test function to keep its
    // file.
    const QString pdf =
        qEnvironmentVariableIsSet("KT_KEEP_PDF") ? qEnvironmentVariable("KT_KEEP_PDF") : m_dir->filePath("report.pdf");
    ReportDocument(ResultsReport::build(ResultsReadout::read(db()))).writePdf(pdf);
    const QString text = pdfText(pdf);
    QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
    for (const char *expected : {"Results report", "election1.mdb", "Ward 7", "Ward 8", "Ward not known", "Dora Holm",
                                 "Emil J Nyberg", "Frida Ek", "Booth total", "Returning officer"}) {
        QVERIFY2(text.contains(QLatin1String(expected)), expected);
    }
    // Booth rows and totals, as the table lays them out.
    const QStringList lines = text.split('\n');
    // Each pattern is matched against one line at a time, so ^ and $ mean the ends of a table row
    // and an extra or missing cell makes the match fail.
    auto hasLine = [&](const QRegularExpression &re) {
        return std::any_of(lines.cbegin(), lines.cend(), [&](const QString &l) { return re.match(l).hasMatch(); });
    };
    QVERIFY(hasLine(QRegularExpression(R"(^\s*1\s+120\s+81\s+201\s*$)")));
    QVERIFY(hasLine(QRegularExpression(R"(^\s*2\s+0\s+0\s+0\s*$)")));
    QVERIFY(hasLine(QRegularExpression(R"(^\s*Total\s+120\s+81\s+201\s*$)")));
    // Booth 3 carries both marks: "!" after the booth number for the collection that did not
    // complete, and "*" on candidate 1's count for the missing acknowledgement. The booth total of
    // 55 has no mark.
    QVERIFY(hasLine(QRegularExpression(R"(^\s*3\s+!\s+55\*\s+55\s*$)")));
    QVERIFY(hasLine(QRegularExpression(R"(^\s*9\s+7\s+7\s*$)")));
    QVERIFY(hasLine(QRegularExpression(R"(Booths not yet collected: 2\s*$)")));
    QVERIFY(hasLine(QRegularExpression(R"(did not complete \(!\): 3\s*$)")));
    QVERIFY(hasLine(QRegularExpression(R"(acknowledgement not recorded \(\*\): booth 3, candidate 1\s*$)")));
    // No checkpoint in this file: none printed.
    QVERIFY(!text.contains(QLatin1String("Checkpoint of the results audit trail")));
}

void TstReport::checkpointAndItsQrCodeUnderTheSignatures()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (Debian poppler-utils) is not installed");
    addAuditTrail(db());
    // The key is generated anew on each run, so the signature differs every time and is compared
    // with the text signed here, never with a fixed string.
    TrailSigner signer(std::shared_ptr<const SigningKey>(SigningKey::generate("kestrun-booth-pc-17")));
    signer.setHostId("6f1c2a4e-0d3b-4f7a-9c55-2b8e1d0a7f31");
    // The sizes fit the audit fixture: 6 is the row that completes c1, 11 is its last row. The
    // different letters in the hashes show which checkpoint ended up in the report.
    const QByteArray older = signer.checkpoint(6, QByteArray(64, 'a'));
    const QByteArray latest = signer.checkpoint(11, QByteArray(64, 'b'));
    {
        QSqlDatabase conn = QSqlDatabase::addDatabase("QSQLITE", "checkpoints");
        conn.setDatabaseName(db());
        QVERIFY(conn.open());
        QSqlQuery q(conn);
        QVERIFY(q.exec(AuditCheckpoint::createTableStatement()));
        // Both rows get the same time, so the time cannot decide which is the latest; the larger
        // size, 11, must win. The INSERT names no columns, so the values have to follow the column
        // order of createTableStatement().
        for (const auto &[size, text] : {std::pair{6, older}, std::pair{11, latest}}) {
            q.prepare("INSERT INTO ResultsCheckpoint VALUES (?, ?, '2026-01-01T00:00:00.000Z', ?)");
            q.addBindValue(size);
            q.addBindValue(QString(64, QChar(size == 6 ? 'a' : 'b')));
            q.addBindValue(QString::fromUtf8(text));
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
    }
    QSqlDatabase::removeDatabase("checkpoints");

    const ResultsReport report = ResultsReport::build(ResultsReadout::read(db()));
    QCOMPARE(report.checkpoint, latest);
    ReportDocument document(report);
    // The page refers to the QR code by this resource name, so fetching it from the document shows
    // that the image is really registered there. A missing resource gives a null image.
    const QImage qr =
        document.document().resource(QTextDocument::ImageResource, QUrl("checkpoint-qr.png")).value<QImage>();
    QVERIFY(!qr.isNull());
    QCOMPARE(qr.width(), qr.height());
    // The second argument must be the one the document itself uses, because the images are
    // compared pixel by pixel.
    QCOMPARE(ReportDocument::qrCode(latest, 6), qr);
    const QString pdf =
        qEnvironmentVariableIsSet("KT_KEEP_PDF") ? qEnvironmentVariable("KT_KEEP_PDF") : m_dir->filePath("report.pdf");
    document.writePdf(pdf);
    const QString text = pdfText(pdf);
    const auto parsed = Checkpoint::parse(latest);
    // The parsed form supplies the head hash, which the page shows in base64 and not as the 64
    // letters passed to the signer.
    QVERIFY(parsed);
    // Every ward's pages carry it, below the signature lines.
    QCOMPARE(text.count("Checkpoint of the results audit trail"), report.wards.size());
    QVERIFY(text.indexOf("Witness:") < text.indexOf("Checkpoint of the results audit trail"));
    for (const QString &line :
         {QString("kestrun-terminal/audit/6f1c2a4e-0d3b-4f7a-9c55-2b8e1d0a7f31"), QString("11"),
          QString::fromLatin1(parsed->headHash.toBase64()), QString::fromUtf8("\u2014 kestrun-booth-pc-17")})
        QVERIFY2(text.contains(line), qPrintable(line));
    // The signature as printed, once the lines are joined again.
    QString joined = text;
    // The long signature is broken over several lines on the page. All white space is removed from
    // the text, and the spaces from the expected line too, so that the breaks do not matter. Index
    // 4 is the signature line: origin, size, hash and an empty line come before it.
    joined.remove(QRegularExpression("\\s"));
    QVERIFY(joined.contains(QString::fromUtf8(latest.split('\n').value(4)).remove(' ')));
}

void TstReport::longWardAcrossPages()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (Debian poppler-utils) is not installed");
    // 150 booths of 12 candidates (two tables of counts, each over several pages), a name wider
    // than the page's column for it.
    const QString path = m_dir->filePath("long.mdb");
    QList<QVariantList> voters, candidates, results;
    // The first word is 28 characters without a place to break, and the words after it make the
    // name wrap, so both cases meet in one cell.
    const QString longName = QString("Wide%1").arg(QString(24, 'x')) + " Name Continues Here Beyond The Column";
    for (int c = 1; c <= 12; ++c)
        candidates << QVariantList{
            1, c, c == 5 ? longName : QString("Cand%1").arg(c), "", "", "F", 40, "", "", "", QString("K%1").arg(c)};
    for (int b = 1; b <= 150; ++b) {
        voters << QVariantList{1, b, "Kestrun", 1};
        // Every count tells its booth and candidate: booth 37, candidate 11 gives 3711. Candidates
        // stay below 100, so no two cells share a value.
        for (int c = 1; c <= 12; ++c)
            results << QVariantList{b, c, b * 100 + c};
    }
    makeDatabase(path, voters, candidates, results);
    const QString pdf =
        qEnvironmentVariableIsSet("KT_KEEP_PDF") ? qEnvironmentVariable("KT_KEEP_PDF") : m_dir->filePath("long.pdf");
    ReportDocument(ResultsReport::build(ResultsReadout::read(path))).writePdf(pdf);
    // pdftotext ends each page with a form feed; skipping empty parts drops the empty piece after
    // the last one.
    const QStringList pages = pdfText(pdf).split('\f', Qt::SkipEmptyParts);
    QVERIFY(pages.size() > 4);
    // Captures the booth and the first count of a row. In the first table that is candidate 1
    // (booth 37: 3701), in the second candidate 11 (3711), which is how the two tables are told
    // apart below.
    const QRegularExpression boothRow(R"(^\s*(\d+)\s+(\d+)\s+\d+)");
    QList<int> rowsSeen[2];
    for (int i = 0; i < pages.size(); ++i) {
        const QStringList lines = pages[i].split('\n');
        // Numbered at its foot.
        const auto last =
            std::find_if(lines.crbegin(), lines.crend(), [](const QString &l) { return !l.trimmed().isEmpty(); });
        QVERIFY(last != lines.crend());
        QCOMPARE(last->trimmed(), QString::number(i + 1));
        // A page that continues a table of counts begins with its header row.
        bool header = false;
        // Both are reset on every page, so a header on the page before does not count for the rows
        // that continue here.
        int table = -1;
        for (const QString &l : lines) {
            // The blank after "Booth" keeps out lines such as "Booths not yet collected". Only the
            // second table has the "Booth total" column.
            if (l.trimmed().startsWith("Booth ")) {
                header = true;
                table = l.contains("Booth total") ? 1 : 0;
                continue;
            }
            const auto m = boothRow.match(l);
            // Skips other lines that begin with numbers. Before any header, table is -1 and a row
            // of the first table still passes, so the check below fails on it. A row of the second
            // table is skipped in that case and is then missing from rowsSeen[1]. The index is
            // never -1, because the header check returns first.
            if (!m.hasMatch() || m.captured(2).toInt() != m.captured(1).toInt() * 100 + (table == 1 ? 11 : 1))
                continue;
            QVERIFY2(header, qPrintable(QString("page %1: %2").arg(i + 1).arg(l)));
            rowsSeen[table] << m.captured(1).toInt();
        }
    }
    // Comparing whole lists in order shows that no booth was lost, repeated or moved at a page
    // break.
    QList<int> all;
    for (int b = 1; b <= 150; ++b)
        all << b;
    QCOMPARE(rowsSeen[0], all);
    QCOMPARE(rowsSeen[1], all);
    // The wide name whole (in lines of its cell), the chart's rows as text.
    QString joined = pages.join(' ');
    joined.remove(QRegularExpression("\\s"));
    for (const QString &word : longName.split(' '))
        QVERIFY2(pages[0].contains(word), qPrintable(word));
    QVERIFY(joined.contains("Totalspercandidate"));
    // Candidate 12's row in the chart, with white space removed: number, name and total. The sum
    // of b * 100 + 12 over 150 booths is 100 * 11325 + 1800 = 1134300, so the text sought is
    // "12Cand121134300".
    QVERIFY(joined.contains("12Cand12" + QString::number(100 * (150 * 151 / 2) + 12 * 150)));
}

void TstReport::csvExport()
{
    const ResultsReport report = ResultsReport::build(ResultsReadout::read(db()));
    ScriptedPrompter prompter;
    const QString target = m_dir->filePath("results.csv");
    prompter.expectFile(target);
    QCOMPARE(exportReportCsv(prompter, report, db()), target);
    // Candidate numbers repeat between wards, so the name has to come from the booth's ward:
    // number 1 is Dora Holm at booth 1 and Frida Ek at booth 3. Zero counts are written too, and
    // booth 9's unlisted candidate has an empty name.
    QCOMPARE(readCsvFile(target),
             (QList<QStringList>{{"Booth", "Candidate No", "Candidate Name", "Votes"},
                                 {"1", "1", "Dora Holm", "120"},
                                 {"1", "2", "Emil J Nyberg", "81"},
                                 {"2", "1", "Dora Holm", "0"},
                                 {"2", "2", "Emil J Nyberg", "0"},
                                 {"3", "1", "Frida Ek", "55"},
                                 {"9", "4", "", "7"}}));
    // An existing file is replaced only when the operator says so.
    prompter.expectFile(target);
    // The second export finds the file written by the first, so a question follows the choice of
    // file. Cancelling returns an empty string in place of the path.
    prompter.expectMessage(Prompter::Answer::Cancel);
    QCOMPARE(exportReportCsv(prompter, report, db()), QString());
    QVERIFY(prompter.verify());
}

// An imported name that looks like a placeholder is shown as it is, and the numbers beside it are
// the right ones.
void TstReport::placeholdersInNamesStayText()
{
    const QString path = m_dir->filePath("percent.mdb");
    // Chained QString::arg() calls also search the text already filled in, so a name such as "%1"
    // could swallow the value meant for the next cell. Here the names and the last field all look
    // like placeholders.
    makeDatabase(path, {{7, 1, "Kestrun", 1}}, {{7, 1, "%1", "", "%2", "F", 45, "", "", "", "%3"}}, {{1, 1, 120}});
    const QString html = ReportDocument(ResultsReport::build(ResultsReadout::read(path))).html();
    // The cells are checked side by side, so a value that moved into the name would also be missed
    // in its own column.
    QVERIFY2(html.contains("<td>%1 %2</td><td>%3</td><td class=\"n\">120</td>"), qPrintable(html));
}

// QTEST_MAIN creates the application object that fonts and text layout need, so the guiless
// variant would not do for the PDF tests.
QTEST_MAIN(TstReport)
#include "tst_report.moc"
