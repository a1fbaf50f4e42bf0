// SPDX-License-Identifier: GPL-3.0-or-later
// The import into the election tables: mapping, conversion and refusals, all or nothing (a
// failure at the last row, Cancel, a full disk, a locked database), the backup, and the Access
// fixtures' types.
#include "importfixtures.h"

#include "common/errors.h"
#include "database/bulkwriter.h"
#include "database/databasebackup.h"
#include "dataio/accessdatabase.h"
#include "dataio/importjob.h"
#include "support/csvfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace ImportFixtures;
using Status = ImportJob::Outcome::Status;

namespace {

const QByteArray votersHeader = "WardNo,BoothNo,City,SlNo,FName,MName,LName,Sex,Age,DOB,Address1,Address2\n";

QByteArray voterLine(int n, const QByteArray &name = "Anil")
{
    return "7,3,Pune," + QByteArray::number(n) + "," + name
        + ",R,Patil,M,42,14/03/1981,\"14, Shivaji Nagar\",Near Bus Stand\n";
}

const QList<QVariantList> twoVoters{{1, 1, "Old", 1, "Olga", "", "Berg", "F", 50, "01/01/1970", "a", "b"},
                                    {1, 1, "Old", 2, "Otto", "", "Berg", "M", 51, "01/01/1969", "a", "b"}};

QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

}   // namespace

class TstImport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void mapping_data();
    void mapping();
    void mappingPairs_data();
    void mappingPairs();
    void rowsAndRefusals_data();
    void rowsAndRefusals();
    void replaceOrAppend();
    void failureAtLastRowLeavesTableAsBefore();
    void backupExistsAndOpens();
    void refusalsAcceptedOrDeclined();
    void cancelRollsBack();
    void nothingToImport_data();
    void nothingToImport();
    void fullDiskRollsBack();
    void lockedDatabase();
    void electionDatabaseIsNoSource();
    void unmappedNameColumn_data();
    void unmappedNameColumn();
    void accessTypes_data();
    void accessTypes();
    void accessTableWithSpaceInName();
    void damagedAccessFiles_data();
    void damagedAccessFiles();

private:
    QString db() const { return m_dir->filePath("election1.mdb"); }
    QString file(const QString &name) const { return m_dir->filePath(name); }
    ImportRequest request(const QString &source, const QString &table = QStringLiteral("VotersList")) const
    {
        ImportRequest r;
        r.databasePath = db();
        r.source = SourceSpec::detect(source);
        r.table = table;
        return r;
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstImport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    makeDatabase(db(), twoVoters);
}

void TstImport::mapping_data()
{
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QList<int>>("expected");   // source column per target column
    QTest::addColumn<bool>("byName");
    QTest::newRow("names, case and spaces ignored, any order")
        << QStringList{"votes", "CAND_NO", "Booth_No"} << "ResultsList" << QList<int>{2, 1, 0} << true;
    QTest::newRow("spaces inside names") << QStringList{"Ward No", "Sl No", "F Name"} << "CandList"
                                         << QList<int>{0, 1, 2, -1, -1, -1, -1, -1, -1, -1, -1} << true;
    QTest::newRow("common names of the columns")
        << QStringList{"Serial No", "First Name", "Middle Name", "Last Name", "Gender", "Ward"} << "CandList"
        << QList<int>{5, 0, 1, 2, 3, 4, -1, -1, -1, -1, -1} << true;
    QTest::newRow("punctuation ignored, own name before another's")
        << QStringList{"Sl. No.", "Name", "FName", "Address", "Address 2"} << "CandList"
        << QList<int>{-1, 0, 2, -1, -1, -1, -1, -1, 3, 4, -1} << true;
    QTest::newRow("results by their common names")
        << QStringList{"booth", "candidate", "count"} << "ResultsList" << QList<int>{0, 1, 2} << true;
    QTest::newRow("no name matches: by position")
        << QStringList{"a1", "b1", "c1"} << "ResultsList" << QList<int>{0, 1, 2} << false;
    QTest::newRow("by position, fewer source columns")
        << QStringList{"a", "b"} << "ResultsList" << QList<int>{0, 1, -1} << false;
}

void TstImport::mapping()
{
    QFETCH(QStringList, source);
    QFETCH(QString, table);
    QFETCH(QList<int>, expected);
    QFETCH(bool, byName);
    const auto targets = ImportTargets::columns(table);
    const ColumnMapping m = ColumnMapping::automatic(source, targets);
    QList<int> got;
    for (int t = 0; t < m.targetCount(); ++t)
        got << m.sourceFor(t);
    QCOMPARE(got, expected);
    QCOMPARE(m.byName(), byName);
}

void TstImport::mappingPairs_data()
{
    QTest::addColumn<QString>("pairs");
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<QString>("error");
    // Over a mapping by position (no header name matches) only the named pairs remain.
    QTest::newRow("name and number") << "n=Votes,1=Cand_No" << QList<int>{-1, 0, 2} << QString();
    QTest::newRow("target case ignored") << "n = votes" << QList<int>{-1, -1, 2} << QString();
    QTest::newRow("unknown target") << "n=Sum" << QList<int>{} << "\"Sum\" is not a column of the table";
    QTest::newRow("unknown source") << "Stimmen=Votes" << QList<int>{} << "\"Stimmen\" is not a column of the source";
    QTest::newRow("number out of range") << "4=Votes" << QList<int>{} << "\"4\" is not a column of the source";
    QTest::newRow("no equals sign") << "Votes" << QList<int>{} << "\"Votes\" is not SOURCE=TARGET";
}

void TstImport::mappingPairs()
{
    QFETCH(QString, pairs);
    QFETCH(QList<int>, expected);
    QFETCH(QString, error);
    const QStringList source{"x", "y", "n"};
    const auto targets = ImportTargets::columns("ResultsList");
    ColumnMapping m = ColumnMapping::automatic(source, targets);
    const QString problem = m.apply(pairs, source, targets);
    QVERIFY2(problem.startsWith(error), qPrintable(problem));
    if (!error.isEmpty())
        return;
    QList<int> got;
    for (int t = 0; t < m.targetCount(); ++t)
        got << m.sourceFor(t);
    QCOMPARE(got, expected);
}

void TstImport::rowsAndRefusals_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<qint64>("imported");
    QTest::addColumn<QStringList>("refused");   // "line N: reason" beginnings
    QTest::addColumn<qint64>("warnings");

    QTest::newRow("good rows") << votersHeader + voterLine(1) + voterLine(2) << qint64(2) << QStringList{} << qint64(0);
    QTest::newRow("more and fewer fields than the header")
        << votersHeader + voterLine(1) + "7,3,Pune,2,Too,Few\n" + "7,3,Pune,3,A,B,C,M,1,x,y,z,extra\n"
        << qint64(1)
        << QStringList{"line 3: 6 fields where the header has 12", "line 4: 13 fields where the header has 12"}
        << qint64(0);
    QTest::newRow("not a number, empty key")
        << votersHeader + voterLine(1) + "7a,3,Pune,2,A,,B,M,x,,,\n" + ",3,Pune,3,A,,B,M,40,,,\n"
        << qint64(1)
        << QStringList{"line 3: WardNo: not a whole number (\"7a\"); Age: not a whole number (\"x\")",
                       "line 4: WardNo: empty, a value is required"}
        << qint64(0);
    QTest::newRow("longer than the unit's field is a warning")
        << votersHeader + voterLine(1, "Venkatasubramanian") << qint64(1) << QStringList{} << qint64(1);
    QTest::newRow("line numbers count the lines of quoted line breaks")
        << votersHeader + "7,3,\"Pune\nEast\",1,A,,B,M,40,,,\n" + "7,3,Pune,x,A,,B,M,40,,,\n"
        << qint64(1) << QStringList{"line 4: SlNo: not a whole number (\"x\")"} << qint64(0);
    QTest::newRow("bytes that are not UTF-8 in a file read as UTF-8")
        << votersHeader + voterLine(1) + voterLine(2, "Jos\xE9") << qint64(1)
        << QStringList{"line 3: FName: not UTF-8 text"} << qint64(0);
}

void TstImport::rowsAndRefusals()
{
    QFETCH(QByteArray, csv);
    QFETCH(qint64, imported);
    QFETCH(QStringList, refused);
    QFETCH(qint64, warnings);
    writeFile(file("in.csv"), csv);
    ImportRequest r = request(file("in.csv"));
    r.source.csv.encoding = TextEncoding::Utf8;   // as the operator may leave it
    ImportJob job(r);
    QStringList seen;
    const auto outcome = job.run({}, [&](const RefusalLog &log, qint64 importable) {
        for (const auto &e : log.first())
            seen << RefusalLog::lineText(e);
        return importable > 0;
    });
    QCOMPARE(outcome.status, Status::Imported);
    QCOMPARE(outcome.imported, imported);
    QCOMPARE(outcome.warnings, warnings);
    QCOMPARE(seen.size(), refused.size());
    for (int i = 0; i < refused.size(); ++i)
        QVERIFY2(seen[i].startsWith(refused[i]), qPrintable(seen[i]));
    QCOMPARE(rows(db(), "VotersList").size(), imported);
}

void TstImport::replaceOrAppend()
{
    writeFile(file("in.csv"), votersHeader + voterLine(10));
    ImportRequest r = request(file("in.csv"));
    r.mode = BulkWriter::Mode::Append;
    QCOMPARE(ImportJob(r).run().status, Status::Imported);
    auto stored = rows(db(), "VotersList");
    QCOMPARE(stored.size(), 3);
    QCOMPARE(stored.last(),
             (QVariantList{7, 3, "Pune", 10, "Anil", "R", "Patil", "M", 42, "14/03/1981", "14, Shivaji Nagar",
                           "Near Bus Stand"}));
    r.mode = BulkWriter::Mode::Replace;
    QCOMPARE(ImportJob(r).run().status, Status::Imported);
    stored = rows(db(), "VotersList");
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().value(3), QVariant(10));
}

void TstImport::failureAtLastRowLeavesTableAsBefore()
{
    QByteArray csv = votersHeader;
    for (int i = 1; i <= 5000; ++i)
        csv += voterLine(i);
    csv += "7,3,Pune,5001,\"Anil,R,Patil,M,42,,,\n";   // the last row's quote is never closed
    writeFile(file("in.csv"), csv);
    const QStringList before = filesIn(m_dir->path());
    const auto outcome = ImportJob(request(file("in.csv"))).run();
    QCOMPARE(outcome.status, Status::Failed);
    QVERIFY2(outcome.message.contains("line 5002: a quoted field is not closed"), qPrintable(outcome.message));
    QVERIFY(outcome.message.contains("the database is as it was"));
    QCOMPARE(rows(db(), "VotersList"), twoVoters);
    // No backup is left behind when nothing was written.
    QStringList after = filesIn(m_dir->path());
    after.removeIf([](const QString &n) { return n.endsWith("-wal") || n.endsWith("-shm"); });
    QCOMPARE(after, before);
}

void TstImport::backupExistsAndOpens()
{
    writeFile(file("in.csv"), votersHeader + voterLine(1));
    ImportJob job(request(file("in.csv")));
    QString noticed;
    job.setBackupNotice([&](const QString &path) { noticed = path; });
    const auto outcome = job.run();
    QCOMPARE(outcome.status, Status::Imported);
    QCOMPARE(outcome.backupPath, noticed);
    QVERIFY2(QFileInfo(outcome.backupPath).fileName().startsWith("election1.mdb.before-import-"),
             qPrintable(outcome.backupPath));
    QVERIFY(outcome.message.contains(QFileInfo(outcome.backupPath).fileName()));
    DatabaseBackup::verify(outcome.backupPath);
    QCOMPARE(rows(outcome.backupPath, "VotersList"), twoVoters);
    QCOMPARE(rows(db(), "VotersList").size(), 1);
    // A second import in the same second gets a name of its own.
    const auto again = ImportJob(request(file("in.csv"))).run();
    QVERIFY(again.backupPath != outcome.backupPath);
}

void TstImport::refusalsAcceptedOrDeclined()
{
    writeFile(file("in.csv"), votersHeader + voterLine(1) + "x,3,Pune,2,A,,B,M,40,,,\n" + voterLine(3));
    const auto declined = ImportJob(request(file("in.csv"))).run({}, [](const RefusalLog &, qint64) { return false; });
    QCOMPARE(declined.status, Status::Cancelled);
    QCOMPARE(rows(db(), "VotersList"), twoVoters);

    ImportJob job(request(file("in.csv")));
    const auto accepted =
        job.run({}, [](const RefusalLog &log, qint64 importable) { return log.count() == 1 && importable == 2; });
    QCOMPARE(accepted.status, Status::Imported);
    QCOMPARE(accepted.imported, qint64(2));
    job.refusals().save(file("refused.csv"));
    QCOMPARE(readCsvFile(file("refused.csv")),
             (QList<QStringList>{{"Line", "Reason"}, {"3", "WardNo: not a whole number (\"x\")"}}));
}

void TstImport::cancelRollsBack()
{
    QByteArray csv = votersHeader;
    for (int i = 1; i <= 10000; ++i)
        csv += voterLine(i);
    writeFile(file("in.csv"), csv);
    int calls = 0;
    const auto outcome = ImportJob(request(file("in.csv"))).run([&](qint64 rowsRead, double fraction) {
        ++calls;
        return !(rowsRead >= 8192 && fraction < 1.0);
    });
    QCOMPARE(outcome.status, Status::Cancelled);
    QCOMPARE(calls, 2);
    QCOMPARE(rows(db(), "VotersList"), twoVoters);
}

void TstImport::nothingToImport_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty file") << QByteArray() << int(Status::Failed) << "the file is empty";
    QTest::newRow("header only") << votersHeader << int(Status::NothingImported)
                                 << "holds no rows below its header line";
    QTest::newRow("every row refused") << votersHeader + "x,3,Pune,2,A,,B,M,40,,,\n"
                                       << int(Status::NothingImported) << "All 1 rows were refused";
}

void TstImport::nothingToImport()
{
    QFETCH(QByteArray, csv);
    QFETCH(int, status);
    QFETCH(QString, message);
    writeFile(file("in.csv"), csv);
    const auto outcome = ImportJob(request(file("in.csv"))).run({}, [](const RefusalLog &, qint64) { return true; });
    QCOMPARE(int(outcome.status), status);
    QVERIFY2(outcome.message.contains(message), qPrintable(outcome.message));
    QCOMPARE(rows(db(), "VotersList"), twoVoters);
}

void TstImport::fullDiskRollsBack()
{
    // A file size limit makes the disk "full" for this process: a write past it fails (EFBIG).
    QByteArray csv = votersHeader;
    for (int i = 1; i <= 20000; ++i)
        csv += voterLine(i);
    writeFile(file("in.csv"), csv);
    ImportRequest r = request(file("in.csv"));
    r.backup = false;
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 256 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto outcome = ImportJob(r).run();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    QCOMPARE(outcome.status, Status::Failed);
    QVERIFY2(outcome.message.contains("the database is as it was"), qPrintable(outcome.message));
    QCOMPARE(rows(db(), "VotersList"), twoVoters);
}

void TstImport::lockedDatabase()
{
    writeFile(file("in.csv"), votersHeader + voterLine(1));
    BulkWriter other(db());
    other.begin();   // another writer holds the lock
    ImportRequest r = request(file("in.csv"));
    r.backup = false;
    const auto outcome = ImportJob(r).run();
    other.rollback();
    QCOMPARE(outcome.status, Status::Failed);
    QVERIFY2(outcome.message.contains("database is locked"), qPrintable(outcome.message));
    QCOMPARE(rows(db(), "VotersList"), twoVoters);
}

void TstImport::electionDatabaseIsNoSource()
{
    ImportRequest r = request(db());
    const auto outcome = ImportJob(r).run();
    QCOMPARE(outcome.status, Status::Failed);
    QVERIFY(outcome.message.contains("is the election database itself"));
}

void TstImport::unmappedNameColumn_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("allowEmpty");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("unmapped");
    const QByteArray voters = "WardNo,BoothNo,SlNo,Given\n7,3,1,Anil\n";
    QTest::newRow("voters without a name column: refused")
        << voters << "VotersList" << QStringList{} << int(Status::Unmapped)
        << QStringList{"City", "FName", "MName", "LName", "Sex", "Age", "DOB", "Address1", "Address2"};
    QTest::newRow("allowed to stay empty")
        << voters << "VotersList" << QStringList{"fname"} << int(Status::Imported)
        << QStringList{"City", "FName", "MName", "LName", "Sex", "Age", "DOB", "Address1", "Address2"};
    QTest::newRow("candidates without a name column: refused")
        << QByteArray("Ward,Sl No\n7,1\n") << "CandList" << QStringList{} << int(Status::Unmapped)
        << QStringList{"FName", "MName", "LName", "Sex", "Age", "DOB", "Address1", "Address2", "Code"};
    QTest::newRow("results need no name") << QByteArray("Booth,Cand_No\n1,1\n") << "ResultsList" << QStringList{}
                                          << int(Status::Imported) << QStringList{"Votes"};
}

void TstImport::unmappedNameColumn()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, table);
    QFETCH(QStringList, allowEmpty);
    QFETCH(int, status);
    QFETCH(QStringList, unmapped);
    writeFile(file("in.csv"), csv);
    ImportRequest r = request(file("in.csv"), table);
    r.allowEmpty = allowEmpty;
    const auto before = rows(db(), table);
    const auto outcome = ImportJob(r).run();
    QCOMPARE(int(outcome.status), status);
    QCOMPARE(outcome.unmapped, unmapped);
    if (outcome.status == Status::Unmapped) {
        QVERIFY2(outcome.message.startsWith("FName of " + table + " has no source column"),
                 qPrintable(outcome.message));
        QCOMPARE(rows(db(), table), before);
        QCOMPARE(filesIn(m_dir->path()), (QStringList{"election1.mdb", "in.csv"}));   // no backup left
    }
}

void TstImport::accessTypes_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("Jet 3") << "jet3-types.mdb";
    QTest::newRow("Jet 4") << "jet4-types.mdb";
}

void TstImport::accessTypes()
{
    QFETCH(QString, fixture);
    if (accessFixtures().isEmpty())
        QSKIP("The Access fixtures (../shared/fixtures/access) are not there");
    const QString path = accessFixtures() + "/" + fixture;
    {
        const AccessDatabase access(path);
        QVERIFY(access.tableNames().contains("Table1"));
        const auto table = access.openTable("Table1");
        QStringList types;
        for (const auto &c : table->columns())
            types << c.typeName;
        QCOMPARE(types,
                 (QStringList{"Text", "Text", "Byte", "Integer", "Long Integer", "Double", "Date/Time", "Currency",
                              "Yes/No"}));
    }
    // Text A, B; byte C; integer D; long E; double F; date G; currency H; yes/no I.
    ImportRequest r = request(path, "CandList");
    QCOMPARE(r.source.kind, SourceSpec::Kind::Access);
    r.source.accessTable = "Table1";
    ColumnMapping m = ColumnMapping::automatic({}, ImportTargets::columns("CandList"));
    const QStringList cols{"A", "B", "C", "D", "E", "F", "G", "H", "I"};
    QCOMPARE(m.apply("A=FName,B=LName,C=WardNo,D=SlNo,E=Age,F=Address1,G=DOB,H=Code,I=Sex,H=Address2", cols,
                     ImportTargets::columns("CandList")),
             QString());
    r.mapping = m;
    const auto outcome = ImportJob(r).run();
    QCOMPARE(outcome.status, Status::Imported);
    QCOMPARE(outcome.imported, qint64(2));
    auto stored = rows(db(), "CandList");
    std::sort(stored.begin(), stored.end(),
              [](const QVariantList &a, const QVariantList &b) { return a[2].toString() > b[2].toString(); });
    // WardNo, SlNo, FName, MName, LName, Sex, Age, DOB, Address1, Address2, Code
    QCOMPARE(stored.value(0),
             (QVariantList{2, 222, "abcdefg", QString(), "hijklmnop", "1", 333333333, "1974-09-21", "444.555", "3.5",
                           "3.5"}));
    QCOMPARE(stored.value(1), (QVariantList{0, 0, "a", QString(), "b", "0", 0, "1981-12-12", "0", "0", "0"}));
}

void TstImport::accessTableWithSpaceInName()
{
    if (accessFixtures().isEmpty())
        QSKIP("The Access fixtures (../shared/fixtures/access) are not there");
    ImportRequest r = request(accessFixtures() + "/ace-assets.accdb", "CandList");
    QCOMPARE(r.source.accessTable, QString("Asset Items"));
    ColumnMapping m = ColumnMapping::automatic({}, ImportTargets::columns("CandList"));
    QCOMPARE(m.apply("Warranty=WardNo,Asset No=SlNo,Make=FName,Acquired=DOB,Cost=Address1,Tax Scale=Code",
                     {"Asset No", "Asset Category", "Make", "Model", "Description", "Owner", "Serial No", "Acquired",
                      "Cost", "Warranty", "Tax Scale", "Supplier No", "Comments"},
                     ImportTargets::columns("CandList")),
             QString());
    r.mapping = m;
    const auto outcome = ImportJob(r).run();
    QCOMPARE(outcome.status, Status::Imported);
    QCOMPARE(outcome.imported, qint64(65));
    const auto stored = rows(db(), "CandList");
    const QVariantList first = stored.first();
    QCOMPARE(first.value(0), QVariant(12));
    QCOMPARE(first.value(1), QVariant(30050));
    QCOMPARE(first.value(2), QVariant("GEO Rocket"));
    QCOMPARE(first.value(7), QVariant("1997-09-02"));
    QCOMPARE(first.value(8), QVariant("1995.5"));
    QCOMPARE(first.value(10), QVariant("A"));
}

void TstImport::damagedAccessFiles_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("keep");   // per mille of the fixture kept; 0: an empty file
    QTest::addColumn<QString>("message");
    QTest::newRow("0 bytes") << "jet4-types.mdb" << 0 << "the file is empty (0 bytes)";
    QTest::newRow("header only") << "jet4-types.mdb" << 1 << "damaged or truncated";
    QTest::newRow("truncated in the data") << "jet4-types.mdb" << 3 << "damaged or truncated";
    // Truncated so that libmdb's catalogue reading loops, allocating without end (Jet 3) or
    // spinning (ACE): the reader is stopped at its limits.
    QTest::newRow("catalogue loop, Jet 3") << "jet3-types.mdb" << 800 << "damaged Access file";
    QTest::newRow("catalogue loop, ACE") << "ace-assets.accdb" << 800 << "damaged Access file";
}

void TstImport::damagedAccessFiles()
{
    QFETCH(QString, fixture);
    QFETCH(int, keep);
    QFETCH(QString, message);
    if (accessFixtures().isEmpty())
        QSKIP("The Access fixtures (../shared/fixtures/access) are not there");
    QFile whole(accessFixtures() + "/" + fixture);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    writeFile(file("cut.mdb"), whole.read(whole.size() * keep / 1000));
    // Limits small enough for a quick test; a loop that allocates meets the memory limit first.
    const AccessDatabase::Limits before = AccessDatabase::limits();
    AccessDatabase::Limits limits = before;
    limits.catalogueSeconds = 2;
    limits.memoryMb = 128;
    AccessDatabase::setLimits(limits);
    QString text;
    try {
        ImportRequest r = request(file("cut.mdb"), "CandList");
        r.source.kind = SourceSpec::Kind::Access;
        r.source.accessTable = "Table1";
        text = ImportJob(r).run().message;
    } catch (const OperationError &e) {
        text = e.message();
    }
    AccessDatabase::setLimits(before);
    QVERIFY2(text.contains(message), qPrintable(text));
    QCOMPARE(rows(db(), "CandList"), QList<QVariantList>{});
    QCOMPARE(rows(db(), "VotersList"), twoVoters);
}

QTEST_GUILESS_MAIN(TstImport)
#include "tst_import.moc"
