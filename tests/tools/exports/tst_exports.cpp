// SPDX-License-Identifier: GPL-3.0-or-later
// The exports as the tools write them: the sample database's results (NIST SP 1500-100, JSON and
// XML, both formats) and audit trail (NIST SP 1500-101 with its documentation) validated against
// NIST's own schemas; on a small crafted database, the status as booths come in and the results
// are certified, the units, the voters registered and the counts of each booth, the events of the
// trail, the batch tallies and the booth board.
#include "database/bulkwriter.h"
#include "database/electionschema.h"
#include "database/resultsstore.h"
#include "sampledb/sampledata.h"
#include "support/programrun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

namespace {

// Runs the report and audit tools on two databases and checks the election data they export, both
// by schema and by value. initTestCase() builds a generated sample with two collections in its
// audit trail and a small crafted database with no collection at all. Tests that add collections
// or certifications work on a copy of the crafted one, so that the original stays uncollected for
// the booth board. collect() and certify() write through ResultsStore in the test process, then
// the tools read the same file. JSON goes through python3-jsonschema and XML through xmllint
// whenever the schemas are found.
const QString kSchemas = QStringLiteral(KT_NIST_SCHEMAS);
// Base names without an extension: jsonProblems() adds ".json" and xmlProblems() adds ".xsd".
const QString kResultsSchema = QStringLiteral("NIST_V2_election_results_reporting");
const QString kLogSchema = QStringLiteral("NIST_V1_election_event_logging");

ProgramRun report(const QStringList &args)
{
    return runProgram(QStringLiteral(KT_REPORT), args, 120000);
}
ProgramRun audit(const QStringList &args)
{
    return runProgram(QStringLiteral(KT_AUDIT), args, 120000);
}

// One file stands for the whole set: when the JSON schema of the results is there, the log schema
// and the .xsd are taken to be there as well.
bool schemasPresent()
{
    return QFileInfo::exists(kSchemas + "/" + kResultsSchema + ".json");
}

// Validates a JSON file against a NIST JSON schema with Debian's python3-jsonschema (draft 4,
// formats checked); root names the definition a schema without a root of its own is checked
// against. Returns what the validator said, empty when the file is valid.
QString jsonProblems(const QString &schema, const QString &file, const QString &root = QString())
{
    // With "python3 -c", sys.argv[1] is the schema, [2] the document and [3] the optional root.
    // The root is set as a "$ref" into the schema's definitions, which makes that definition the
    // one checked. At most five problems are printed, each message cut at 300 characters, to keep
    // the test output readable; the exit code still reflects all of them.
    static const QString script =
        QStringLiteral("import json, sys, jsonschema\n"
                       "schema = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                       "if len(sys.argv) > 3: schema['$ref'] = '#/definitions/' + sys.argv[3]\n"
                       "doc = json.load(open(sys.argv[2], encoding='utf-8'))\n"
                       "v = jsonschema.Draft4Validator(schema, format_checker=jsonschema.FormatChecker())\n"
                       "errors = list(v.iter_errors(doc))\n"
                       "for e in errors[:5]: print('/'.join(map(str, e.absolute_path)) + ': ' + e.message[:300])\n"
                       "sys.exit(1 if errors else 0)\n");
    QStringList args{"-c", script, kSchemas + "/" + schema + ".json", file};
    if (!root.isEmpty())
        args << root;
    const ProgramRun run = runProgram("python3", args, 120000);
    // Only exit code 0 counts as valid. A missing file or a Python exception also ends with
    // another code, and its traceback then reaches the message through run.err.
    if (run.exitCode == 0)
        return QString();
    // Both outputs go into one arg() call, so a "%1" inside the validator's text is not taken for
    // a placeholder.
    return QStringLiteral("python3-jsonschema (exit %1): %2%3").arg(run.exitCode).arg(run.out, run.err);
}

// Returns an empty string for a valid file, as jsonProblems() does, so that VALIDATE takes either.
// --noout keeps the document itself from being printed.
QString xmlProblems(const QString &schema, const QString &file)
{
    const ProgramRun run = runProgram("xmllint", {"--noout", "--schema", kSchemas + "/" + schema + ".xsd", file});
    return run.exitCode == 0 ? QString() : QStringLiteral("xmllint (exit %1): %2").arg(run.exitCode).arg(run.err);
}

// A macro and not a function, so that a failing QVERIFY2 leaves the calling test and reports its
// line. The argument is evaluated inside the if, so without the schemas no validator is started.
// The do/while makes it a single statement that takes a semicolon.
#define VALIDATE(problems)                                                                                             \
    do {                                                                                                               \
        if (schemasPresent()) {                                                                                        \
            const QString why = (problems);                                                                            \
            QVERIFY2(why.isEmpty(), qPrintable(why));                                                                  \
        }                                                                                                              \
    } while (false)

// An unreadable file or invalid JSON gives an empty object. Lookups in it yield empty values, so
// the caller's comparison fails instead of the test crashing.
QJsonObject readJson(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// The objects of an array by their "@id".
QHash<QString, QJsonObject> byId(const QJsonArray &array)
{
    // The order of the array is lost, and of two objects with the same "@id" the later one wins.
    // Tests that care about order walk the array itself.
    QHash<QString, QJsonObject> out;
    for (const QJsonValue &v : array)
        out.insert(v.toObject().value("@id").toString(), v.toObject());
    return out;
}

// A collection as the results collection writes it, through the results store: the start, a
// count per candidate (its "count" row with the Votes in one transaction), the end.
void collect(const QString &path, const QString &booth, const QList<QPair<int, int>> &votes,
             const char *end = "complete")
{
    ResultsStore store(path);
    store.open();
    AuditRecord fields;
    // The start, the counts and the end carry the same id, which ties them together as one
    // collection.
    fields.collectionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    fields.booth = booth;
    // Looked up from the booth, so the booth must already be in the database when collect() is
    // called.
    fields.ward = store.wardOfBooth(booth);
    fields.device = "/dev/ttyUSB0";
    // A copy, because fields is passed on to storeCount() and must stay without a kind or reason
    // of its own.
    AuditRecord start = fields;
    start.kind = AuditRecord::KindStart;
    store.appendAudit(start);
    for (const auto &[cand, count] : votes) {
        const auto row = store.findCandidate(booth, QString::number(cand));
        // The booth and candidate must have a ResultsList row beforehand. QVERIFY2 returns from
        // collect() and not from the test that called it: the failure is recorded and the test
        // goes on.
        QVERIFY2(row, qPrintable(QStringLiteral("booth %1, candidate %2").arg(booth).arg(cand)));
        // Votes are 16-bit, so counts passed in must lie between -32768 and 32767.
        store.storeCount(row->rowid, qint16(count), fields);
    }
    AuditRecord last = fields;
    last.kind = QString::fromLatin1(end);
    // Only an abandoned collection has a reason. eventLogFollowsTheTrail() expects this wording at
    // the end of the event's description.
    if (last.kind == QLatin1String(AuditRecord::KindAbandon))
        last.reason = "the port was closed";
    store.appendAudit(last);
}

// The kind decides between certifying and taking it back. The reason is a fixed text that
// statusFollowsTheBooths() looks for in the exported notes.
void certify(const QString &path, const char *kind)
{
    ResultsStore store(path);
    store.open();
    AuditRecord r;
    r.kind = QString::fromLatin1(kind);
    r.collectionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    r.reason = "returning officer: Asha Rao; second person: Imran Khan";
    store.appendAudit(r);
}

// Ward 7: booths 1 (3 voters) and 2 (2 voters), candidates 1 Dora Holm and 2 Emil "J\ Ny<01>berg (a
// name with a quote, a backslash and a control character in it); ward 8:
// booth "B 4" (1 voter), candidate 1 Frida Ek. Booth 9 is in ResultsList only. Booth 1's unit is
// registered; the database says it is a test.
void makeCrafted(const QString &path)
{
    ElectionSchema::createDatabase(path, true);
    BulkWriter w(path);
    // All five tables are filled between one begin() and one commit(); startTable() switches the
    // table that the following insertVariants() calls go to.
    w.begin();
    w.startTable("VotersList", BulkWriter::Mode::Append);
    // Only the first four columns are given: ward, booth, city and serial number. The number of
    // rows for a booth becomes its registered voters, so ward 7 has 3 + 2 = 5.
    for (const QVariantList &v : QList<QVariantList>{{7, 1, "Kestrun", 1},
                                                     {7, 1, "Kestrun", 2},
                                                     {7, 1, "Kestrun", 3},
                                                     {7, 2, "Kestrun", 1},
                                                     {7, 2, "Kestrun", 2},
                                                     {8, "B 4", "Mill", 1}})
        w.insertVariants(v);
    w.startTable("CandList", BulkWriter::Mode::Append);
    w.insertVariants({7, 1, "Dora", "", "Holm", "F", 45, "", "", "", "A1"});
    // The literal is split after \x01 because a hex escape takes all hex digits that follow: the
    // "b" and "e" of "berg" would otherwise become part of the character.
    w.insertVariants({7, 2, "Emil", "\"J\\",
                      "Ny\x01"
                      "berg",
                      "M", 52, "", "", "", "B2"});
    w.insertVariants({8, 1, "Frida", "", "Ek", "F", 39, "", "", "", "C3"});
    w.startTable("ResultsList", BulkWriter::Mode::Append);
    // Candidates are counted from 1 in each ward. Booth 9 has votes but no voter row, so its ward
    // can't be found; the tests expect the tools to name it rather than to export it.
    for (const QVariantList &r :
         QList<QVariantList>{{1, 1, 0}, {1, 2, 0}, {2, 1, 0}, {2, 2, 0}, {"B 4", 1, 0}, {9, 4, 7}})
        w.insertVariants(r);
    w.startTable("ElectionInfo", BulkWriter::Mode::Append);
    w.insertVariants({"ElectionName", "Kestrun ward election"});
    w.insertVariants({"ElectionDate", "2026-03-01"});
    w.insertVariants({"Test", "yes"});
    w.startTable("BoothUnits", BulkWriter::Mode::Append);
    w.insertVariants({1, "KBU-0001", "Kestrun Units", "BU-2"});
    w.commit();
}

}   // namespace

class TestExports : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sampleDatabaseValidates_data();
    void sampleDatabaseValidates();
    void statusFollowsTheBooths();
    void boothsUnitsAndCounts();
    void eventLogFollowsTheTrail();
    void batchTallies();
    void boothBoardPrinted();
    void usageErrors_data();
    void usageErrors();

private:
    QTemporaryDir m_dir;
    // Has booths 2 and 3 collected. The tests that use it read from it and must not add to its
    // trail, whose events are compared one by one.
    QString m_sample;
    // Must stay without collections: statusFollowsTheBooths() starts from that state and
    // boothBoardPrinted() expects three booths not started. Tests that store counts copy it first.
    QString m_crafted;
};

// Runs once before all tests. Missing schemas give just a warning, because the checks of single
// values still work without them, while a missing python3-jsonschema fails the setup.
void TestExports::initTestCase()
{
    if (!schemasPresent())
        qWarning("NIST schemas not found in %s: the exports are not validated against them", qPrintable(kSchemas));
    const ProgramRun python = runProgram("python3", {"-c", "import jsonschema"});
    QVERIFY2(python.exitCode == 0, "python3-jsonschema is needed (scripts/install-deps.sh installs it)");

    // The sample, with booth 2 collected, booth 3 stopped after two counts (one of them below 0).
    m_sample = m_dir.filePath("sample.mdb");
    SampleOptions options;
    // With four candidates the sample has the numbers 1, 4, 1000 and 10000, which the collections
    // below refer to.
    options.voters = 30;
    options.booths = 3;
    options.candidates = 4;
    QString error;
    QCOMPARE(writeSampleDatabase(m_sample, options, &error), SampleResult::Written);
    // The order of the two collections, and of the counts within them, fixes the audit trail: 1 +
    // 4 + 1 rows for booth 2, then 1 + 2 + 1 for booth 3. Changing it changes the ids and
    // positions expected in eventLogFollowsTheTrail().
    collect(m_sample, "2", {{1, 11}, {1000, 12}, {10000, 13}, {4, 14}});
    collect(m_sample, "3", {{1, 5}, {1000, -2}}, "abandon");

    m_crafted = m_dir.filePath("crafted.mdb");
    makeCrafted(m_crafted);
}

// Each row has its own file name, since all of them write into the shared m_dir. The name also
// steers the test: "log.json" chooses the audit tool and the ending ".xml" chooses the XML
// validator.
void TestExports::sampleDatabaseValidates_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("file");
    QTest::newRow("precinct-level JSON") << QStringList{"--nist-json"} << "results.json";
    QTest::newRow("summary-contest JSON")
        << QStringList{"--nist-format", "summary-contest", "--nist-json"} << "summary.json";
    QTest::newRow("precinct-level XML") << QStringList{"--nist-xml"} << "results.xml";
    QTest::newRow("summary-contest XML") << QStringList{"--nist-format", "summary-contest", "--nist-xml"}
                                         << "summary.xml";
    QTest::newRow("event log") << QStringList{} << "log.json";
}

// Does not look at single values; it checks that real output of each format satisfies its schema.
void TestExports::sampleDatabaseValidates()
{
    if (!schemasPresent())
        QSKIP("the NIST schemas are not in ../shared/fixtures/nist");
    QFETCH(QStringList, options);
    QFETCH(QString, file);
    const QString path = m_dir.filePath(file);
    if (file == "log.json") {
        const ProgramRun run = audit({"--db", m_sample, "export", "--nist-json", path});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The log schema serves two kinds of document, so the definition to check against has to
        // be named for each of them.
        VALIDATE(jsonProblems(kLogSchema, path, "EventLogging.ElectionEventLog"));
        // No --documentation option was given, so the tool derives the second name from the first:
        // log.json gives log-documentation.json beside it.
        VALIDATE(jsonProblems(kLogSchema, m_dir.filePath("log-documentation.json"),
                              "EventLogging.ElectionEventLogDocumentation"));
        return;
    }
    // The path has to come last, directly after the --nist-json or --nist-xml that ends each row's
    // options, because it is the value of that option.
    const ProgramRun run = report(QStringList{"--database", m_sample} << options << path);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // Booth 1 was never collected and booth 3 was abandoned, so the results can't be complete.
    QVERIFY2(run.out.contains("status unofficial-partial"), qPrintable(run.out));
    VALIDATE(file.endsWith(".xml") ? xmlProblems(kResultsSchema, path) : jsonProblems(kResultsSchema, path));
}

// Takes one database from no counts to certified and back, exporting after each step. The steps
// build on each other and can't be reordered.
void TestExports::statusFollowsTheBooths()
{
    QTemporaryDir dir;
    const QString db = dir.filePath("status.mdb");
    QVERIFY(QFile::copy(m_crafted, db));
    QStringList invalid;
    // Returns problems as text, because QVERIFY contains a bare return and can't be used in a
    // lambda that returns a value. A failed export shows up as "exit ..." in place of the status;
    // schema errors are gathered in invalid and checked once at the end.
    auto status = [&](const QString &name) {
        const QString path = dir.filePath(name);
        const ProgramRun run = report({"--database", db, "--nist-json", path});
        if (run.exitCode != 0)
            return QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.err);
        if (schemasPresent() && !jsonProblems(kResultsSchema, path).isEmpty())
            invalid << name + ": " + jsonProblems(kResultsSchema, path);
        return readJson(path).value("Status").toString();
    };
    QCOMPARE(status("none.json"), QString("unofficial-partial"));
    collect(db, "1", {{1, 2}, {2, 1}});
    collect(db, "2", {{1, 1}, {2, 1}});
    QCOMPARE(status("ward7.json"), QString("unofficial-partial"));   // booth B 4 is still missing
    // An abandoned collection does not count as reported, even though its one count was stored for
    // the booth's only candidate.
    collect(db, "B 4", {{1, 1}}, "abandon");
    QCOMPARE(status("stopped.json"), QString("unofficial-partial"));
    // A later complete collection makes up for the abandoned one, and with it all three booths are
    // in.
    collect(db, "B 4", {{1, 1}});
    QCOMPARE(status("all.json"), QString("unofficial-complete"));
    certify(db, AuditRecord::KindCertify);
    QCOMPARE(status("certified.json"), QString("certified"));
    const QString notes = readJson(dir.filePath("certified.json")).value("Notes").toString();
    QVERIFY2(notes.contains("returning officer: Asha Rao; second person: Imran Khan"), qPrintable(notes));
    certify(db, AuditRecord::KindUncertify);
    // Taking back the certification returns to the state before it, not to partial: the counts are
    // still complete.
    QCOMPARE(status("undone.json"), QString("unofficial-complete"));
    QVERIFY2(invalid.isEmpty(), qPrintable(invalid.join('\n')));
}

// Only booth 1 is collected, so the export has to tell a booth with counts from one without,
// within the same ward.
void TestExports::boothsUnitsAndCounts()
{
    QTemporaryDir dir;
    const QString db = dir.filePath("counts.mdb");
    QVERIFY(QFile::copy(m_crafted, db));
    collect(db, "1", {{1, 120}, {2, 81}});
    const QString path = dir.filePath("results.json");
    const QString xml = dir.filePath("results.xml");
    QCOMPARE(report({"--database", db, "--nist-json", path}).exitCode, 0);
    QCOMPARE(report({"--database", db, "--nist-xml", xml}).exitCode, 0);
    VALIDATE(jsonProblems(kResultsSchema, path));
    VALIDATE(xmlProblems(kResultsSchema, xml));

    const QJsonObject doc = readJson(path);
    QCOMPARE(doc.value("IsTest").toBool(), true);
    QCOMPARE(doc.value("Format").toString(), QString("precinct-level"));
    QVERIFY(doc.value("VendorApplicationId").toString().startsWith("Kestrun Terminal "));
    QVERIFY2(doc.value("Notes").toString().contains("not in VotersList: booth 9"),
             qPrintable(doc.value("Notes").toString()));
    const QHash<QString, QJsonObject> units = byId(doc.value("GpUnit").toArray());
    const QJsonObject ward7 = units.value("ru-ward-7");
    QCOMPARE(ward7.value("Type").toString(), QString("ward"));
    // The ward is made up of the booths that have voters in it; a booth in turn is made up of its
    // registered unit, "rd-booth-1".
    QCOMPARE(ward7.value("ComposingGpUnitIds").toArray(), QJsonArray({"ru-booth-1", "ru-booth-2"}));
    // 3 voters in booth 1 and 2 in booth 2. Of these two booths one has been collected, hence 1 of
    // 2 sub-units reported.
    QCOMPARE(ward7.value("VotersRegistered").toInt(), 5);
    QCOMPARE(ward7.value("SubUnitsReported").toInt(), 1);
    QCOMPARE(ward7.value("TotalSubUnits").toInt(), 2);
    QCOMPARE(units.value("ru-booth-1").value("VotersRegistered").toInt(), 3);
    QCOMPARE(units.value("ru-booth-1").value("ComposingGpUnitIds").toArray(), QJsonArray({"rd-booth-1"}));
    QCOMPARE(units.value("rd-booth-1").value("SerialNumber").toString(), QString("KBU-0001"));
    QCOMPARE(units.value("rd-booth-1").value("DeviceClass").toObject().value("Model").toString(), QString("BU-2"));
    // The blank, hex 20, is written as "_20_", which turns "B 4" into "B_20_4".
    QVERIFY(units.contains("ru-booth-B_20_4"));   // a booth number with a space gets an id all the same
    QVERIFY(!units.contains("rd-booth-2"));       // no unit registered for booth 2
    // Booth 9 has no ward, so it gets no unit; the check of the notes above makes sure that it is
    // not dropped silently.
    QVERIFY(!units.contains("ru-booth-9"));

    const QJsonObject election = doc.value("Election").toArray().first().toObject();
    QCOMPARE(election.value("StartDate").toString(), QString("2026-03-01"));
    const QHash<QString, QJsonObject> candidates = byId(election.value("Candidate").toArray());
    // The id is made of ward and candidate number. The quote, the backslash and the control
    // character must survive the escaping in the file and come back unchanged after parsing.
    QCOMPARE(candidates.value("can-7-2")
                 .value("BallotName")
                 .toObject()
                 .value("Text")
                 .toArray()
                 .first()
                 .toObject()
                 .value("Content")
                 .toString(),
             QString("Emil \"J\\ Ny\x01"
                     "berg"));
    const QHash<QString, QJsonObject> contests = byId(election.value("Contest").toArray());
    const QJsonObject contest = contests.value("cc-7");
    QCOMPARE(contest.value("ElectionDistrictId").toString(), QString("ru-ward-7"));
    // Booth 1's counts, and none for booth 2, which has not been collected.
    QHash<QString, QList<int>> counts;
    // Turns the nesting round: the file lists counts per candidate, the test wants them per booth.
    // They are appended in the order of the selections, so booth 1 gives 120 for candidate 1 and
    // then 81 for candidate 2.
    for (const QJsonValue &s : contest.value("ContestSelection").toArray()) {
        for (const QJsonValue &c : s.toObject().value("VoteCounts").toArray())
            counts[c.toObject().value("GpUnitId").toString()] << c.toObject().value("Count").toInt();
    }
    QCOMPARE(counts.value("ru-booth-1"), QList<int>({120, 81}));
    // A booth without a collection must have no entry at all; a 0 would read as a counted result.
    QVERIFY(!counts.contains("ru-booth-2"));

    // The ward's totals in the summary form.
    const QString summary = dir.filePath("summary.json");
    QCOMPARE(report({"--database", db, "--nist-format", "summary-contest", "--nist-json", summary}).exitCode, 0);
    const QJsonObject sumContest =
        byId(readJson(summary).value("Election").toArray().first().toObject().value("Contest").toArray()).value("cc-7");
    const QJsonObject first = sumContest.value("ContestSelection").toArray().first().toObject();
    // Each candidate has a single count in this form, attached to the ward and not to a booth.
    QCOMPARE(first.value("VoteCounts").toArray().size(), 1);
    QCOMPARE(first.value("VoteCounts").toArray().first().toObject().value("GpUnitId").toString(), QString("ru-ward-7"));
}

// Compares the export with the audit rows as the store reads them, so sequence, hash and time must
// be carried over unchanged.
void TestExports::eventLogFollowsTheTrail()
{
    const QString path = m_dir.filePath("trail.json");
    const QString documentation = m_dir.filePath("ids.json");
    // Here the name of the documentation file is given, unlike in sampleDatabaseValidates(), where
    // the tool chooses it.
    const ProgramRun run = audit({"--db", m_sample, "export", "--nist-json", path, "--documentation", documentation});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // Opened read-only, so that reading the trail can't change the database that other tests
    // share.
    ResultsStore store(m_sample, ResultsStore::Access::ReadOnly);
    store.open();
    const std::vector<AuditRecord> rows = store.readAudit();

    const QJsonObject log = readJson(path);
    const QJsonObject device = log.value("Device").toArray().first().toObject();
    QCOMPARE(device.value("Type").toString(), QString("transmission-receiving"));
    QCOMPARE(device.value("HashType").toString(), QString("sha-256"));
    const QJsonArray events = device.value("Event").toArray();
    // One event for each audit row. The loop below uses the same index for both lists and relies
    // on this comparison having passed.
    QCOMPARE(events.size(), qsizetype(rows.size()));
    QStringList ids;
    for (qsizetype i = 0; i < events.size(); ++i) {
        const QJsonObject e = events[i].toObject();
        QCOMPARE(e.value("Sequence").toString(), QString::number(rows[i].seq));
        QCOMPARE(e.value("Hash").toString(), QString::fromLatin1(rows[i].hash));
        QCOMPARE(e.value("TimeStamp").toString(), rows[i].timeUtc);
        ids << e.value("Id").toString();
    }
    // Booth 2: start, 4 counts, complete; booth 3: start, a count, a count below 0, abandoned.
    QCOMPARE(ids,
             QStringList({"kt-1001", "kt-1003", "kt-1003", "kt-1003", "kt-1003", "kt-1005", "kt-1001", "kt-1003",
                          "kt-1004", "kt-1006"}));
    const QJsonObject abandoned = events.last().toObject();
    QCOMPARE(abandoned.value("Disposition").toString(), QString("failure"));
    QCOMPARE(abandoned.value("Severity").toString(), QString("warning"));
    const QString description = abandoned.value("Description").toString();
    QVERIFY2(description.startsWith("Collection of booth 3 (ward ")
                 && description.endsWith(") abandoned: the port was closed"),
             qPrintable(description));
    // Index 8 is the count of -2: booth 2 takes 0 to 5, then booth 3 has its start at 6, the count
    // of 5 at 7, this one at 8 and the end at 9. A count below 0 has an event id of its own,
    // kt-1004.
    QCOMPARE(events[8].toObject().value("Description").toString(),
             QString("Count -2 for booth 3, candidate 1000 stored (was 0)"));

    QStringList documented;
    for (const QJsonValue &d : readJson(documentation).value("EventIdDescription").toArray())
        documented << d.toObject().value("Id").toString();
    // Each id that occurs in the trail is described once, in ascending order, although kt-1003
    // occurs five times.
    QCOMPARE(documented, QStringList({"kt-1001", "kt-1003", "kt-1004", "kt-1005", "kt-1006"}));
    VALIDATE(jsonProblems(kLogSchema, documentation, "EventLogging.ElectionEventLogDocumentation"));
}

// Booths 1 and "B 4" are collected and belong to different wards, so the table has to show cells
// that don't apply.
void TestExports::batchTallies()
{
    QTemporaryDir dir;
    const QString db = dir.filePath("batch.mdb");
    QVERIFY(QFile::copy(m_crafted, db));
    collect(db, "1", {{1, 120}, {2, 81}});
    collect(db, "B 4", {{1, 9}});
    const QString path = dir.filePath("batches.csv");
    const ProgramRun run = report({"--database", db, "--batch-tallies", path});
    QCOMPARE(run.exitCode, 0);
    // Leaving out booths does not fail the export: the code stays 0, and standard error gives the
    // reason for each, no counts for booth 2 and no known ward for booth 9.
    QVERIFY2(run.err.contains("no counts stored yet: booth 2"), qPrintable(run.err));
    QVERIFY2(run.err.contains("their ward not being known: booth 9"), qPrintable(run.err));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // One column per candidate and one line per booth. Candidates of another ward get an empty
    // cell, not 0: booth 1 ends with an empty third cell and booth "B 4" starts with two. The
    // heading with a quote in it is quoted and its quote doubled.
    QCOMPARE(QString::fromUtf8(f.readAll()),
             QString("Batch Name,Ward 7 - Dora Holm,\"Ward 7 - Emil \"\"J\\ Ny\x01"
                     "berg\",Ward 8 - Frida Ek\n"
                     "Booth 1,120,81,\n"
                     "Booth B 4,,,9\n"));
}

// Uses the crafted database directly, so it depends on no other test having stored a count there.
void TestExports::boothBoardPrinted()
{
    const ProgramRun run = report({"--database", m_crafted, "--booths"});
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.value(0).startsWith("State"), qPrintable(run.out));
    QVERIFY2(lines.value(1).startsWith("not started  7     1"), qPrintable(run.out));
    // ResultsList names four booths, but booth 9 has no voters and is not counted on the board.
    QVERIFY2(run.out.contains("3 booths: 3 not started\n"), qPrintable(run.out));
    QVERIFY2(run.out.contains("District: not known here"), qPrintable(run.out));
}

// Covers options that exclude each other, a value outside the known ones, a missing file, and an
// option given to a command it does not belong to.
void TestExports::usageErrors_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("two outputs") << "report" << QStringList{"--booths", "--nist-json", "x.json"};
    QTest::newRow("unknown format") << "report" << QStringList{"--nist-format", "county", "--nist-json", "x.json"};
    QTest::newRow("export without file") << "audit" << QStringList{"export"};
    QTest::newRow("file without export") << "audit" << QStringList{"show", "--nist-json", "x.json"};
}

void TestExports::usageErrors()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    // The two tools name the database with different options, --database and --db. It is passed
    // and exists, so the exit code 2 comes from the row's arguments.
    const ProgramRun run = tool == "report" ? report(QStringList{"--database", m_crafted} << args)
                                            : audit(QStringList{"--db", m_crafted} << args);
    QCOMPARE(run.exitCode, 2);
}

// No GUI application object is needed here, since the exports are made by child processes and read
// back as files.
QTEST_GUILESS_MAIN(TestExports)
#include "tst_exports.moc"
