// SPDX-License-Identifier: GPL-3.0-or-later
// The returning officer's step: refused while a booth is missing, stopped or flagged, while a
// collection runs, without two different persons or on No; allowed when every booth is in, and
// recorded in the trail as a row of its own (the chain intact); undone the same way.
#include "common/language.h"
#include "importfixtures.h"

#include "database/audittrail.h"
#include "database/resultsreadout.h"
#include "database/resultsstore.h"
#include "dataio/certification.h"
#include "signing/trailsigner.h"
#include "support/audittrail.h"
#include "support/scriptedprompter.h"
#include "support/sqlfixture.h"

#include <QTemporaryDir>
#include <QTest>

using namespace ImportFixtures;

namespace {

// Ward 7: booths 1 and 2 (2 voters each), candidates 1 and 2.
void makeWard(const QString &path)
{
    // The votes start at 0 for both booths and both candidates; the rows must exist because
    // collect() changes them with UPDATE, which adds none.
    makeDatabase(path, {{7, 1, "Kestrun", 1}, {7, 1, "Kestrun", 2}, {7, 2, "Kestrun", 1}, {7, 2, "Kestrun", 2}},
                 {{7, 1, "Dora", "", "Holm"}, {7, 2, "Emil", "", "Nyberg"}},
                 {{1, 1, 0}, {1, 2, 0}, {2, 1, 0}, {2, 2, 0}});
}

// A collection of the booth with the given counts, in the trail and in ResultsList, and its end.
void collect(const QString &path, const QString &booth, int first, int second, const char *end = "complete")
{
    // The votes are set directly in the table and the same numbers then go into the trail, so the
    // two sources agree on each collection.
    QString error;
    QVERIFY2(runStatements(path,
                           {QStringLiteral("UPDATE ResultsList SET Votes = %1 WHERE Booth_No = %2 AND Cand_No = 1")
                                .arg(first)
                                .arg(booth),
                            QStringLiteral("UPDATE ResultsList SET Votes = %1 WHERE Booth_No = %2 AND Cand_No = 2")
                                .arg(second)
                                .arg(booth)},
                           &error),
             qPrintable(error));
    AuditTrailWriter trail(path);
    // The last sequence number makes the id differ when a booth is collected again: the first
    // collection's rows have moved it on.
    const QString id = "c" + booth + QString::number(trail.lastSeq());
    // Start and end rows leave the candidate and votes null; count rows fill both.
    auto row = [&](const char *kind, QVariant cand = {}, QVariant votes = {}) {
        AuditRecord r;
        r.collectionId = id;
        r.kind = QString::fromLatin1(kind);
        r.booth = booth;
        r.candNo = cand;
        r.newVotes = votes;
        QVERIFY(trail.append(r).seq > 0);
    };
    row("start");
    row("count", 1, first);
    row("count", 2, second);
    // With "abandon" the end comes after both counts, which is why the refusal speaks of a stop at
    // candidate 3, the one that would be next.
    row(end);
}

// Reads the mark from the database file, so the tests check what was recorded and not what the
// command returned.
BoothTrail::Certification certification(const QString &path)
{
    return ResultsReadout::readCertification(path);
}

}   // namespace

// No state is kept between the slots: each run makes its own folder and database, so one test's
// certification cannot close the results for another.
class TestCertification : public QObject
{
    Q_OBJECT
private slots:
    void refused_data();
    void refused();
    void certifiedAndUndone();
    void recordStaysEnglishInMarathi();
};

// Each entry in names is one input the prompter will be asked for, so an empty list means the
// refusal must come before any name is asked. Confirm is false in each row, as these are the cases
// that end without a record.
void TestCertification::refused_data()
{
    QTest::addColumn<QString>("booths");   // how booth 2 stands: "missing", "stopped", "over", "in"
    QTest::addColumn<QString>("busy");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("said");   // in the message shown, empty: none

    QTest::newRow("a booth missing") << "missing"
                                     << "" << QStringList{} << false << "booth 2: not started";
    QTest::newRow("a booth stopped") << "stopped"
                                     << "" << QStringList{} << false << "booth 2: incomplete (stopped at candidate 3)";
    // Booth 2 is collected with 3 and 2, which gives 5 votes for its 2 voters. The collection is
    // complete and certification is still refused.
    QTest::newRow("more votes than voters")
        << "over"
        << "" << QStringList{} << false << "booth 2: complete, 5 votes stored, more than the 2 voters registered";
    QTest::newRow("a collection runs") << "in"
                                       << "a results collection is in progress" << QStringList{} << false
                                       << "is not possible now: a results collection is in progress";
    // An empty officer's name ends the step quietly: no second name is asked and no message shown.
    QTest::newRow("no officer's name") << "in"
                                       << "" << QStringList{""} << false << "";
    // A second name of blanks counts as none, so this too ends without a message.
    QTest::newRow("no second name") << "in"
                                    << "" << QStringList{"Asha Rao", "  "} << false << "";
    // The two names differ in case alone and must be taken as the same person.
    QTest::newRow("the same person twice")
        << "in"
        << "" << QStringList{"Asha Rao", "asha rao"} << false << "must be another person";
    // The question is reached, so the checks before it have passed; 1 + 1 in each of the two
    // booths gives the 4 votes.
    QTest::newRow("No at the question") << "in"
                                        << "" << QStringList{"Asha Rao", "Imran Khan"} << false
                                        << "Mark the results of 2 booths, 4 votes as certified by Asha Rao, with "
                                           "Imran Khan present?";
}

void TestCertification::refused()
{
    QFETCH(QString, booths);
    QFETCH(QString, busy);
    QFETCH(QStringList, names);
    QFETCH(bool, confirm);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString path = dir.filePath("election1.mdb");
    makeWard(path);
    collect(path, "1", 1, 1);
    // "missing" matches none of the branches, so booth 2 keeps no trail rows and reads as not
    // started.
    if (booths == "stopped")
        collect(path, "2", 1, 1, "abandon");
    else if (booths == "over")
        collect(path, "2", 3, 2);
    else if (booths == "in")
        collect(path, "2", 1, 1);
    // Counted inside a lambda so that the store is destroyed before the command runs on the same
    // file.
    const qint64 rowsBefore = [&] {
        ResultsStore store(path, ResultsStore::Access::ReadOnly);
        store.open();
        return qint64(store.readAudit().size());
    }();

    ScriptedPrompter prompter;
    for (const QString &n : names)
        prompter.expectInput(n);
    // Picks the one message to expect. Two different names that are not blank lead to the
    // question, answered No. Otherwise an expected text means a plain notice closed with Ok, and
    // no text means no message at all. The first test must mirror the command's own rule for
    // names.
    if (names.size() == 2 && names[1].trimmed() != "" && names[0].compare(names[1], Qt::CaseInsensitive) != 0)
        prompter.expectMessage(confirm ? Prompter::Answer::Yes : Prompter::Answer::No);
    else if (!said.isEmpty())
        prompter.expectMessage(Prompter::Answer::Ok);
    // The reason for being busy is passed as a callback; an empty string means that nothing is
    // running. The last argument is the signer, left out here.
    CertificationCommand command({prompter, path, [&] { return busy; }, {}, {}});
    QVERIFY(!command.certify().written);
    QString why;
    QVERIFY2(prompter.verify(&why), qPrintable(why));
    if (!said.isEmpty()) {
        QVERIFY2(prompter.messages().constLast().text.contains(said), qPrintable(prompter.messages().constLast().text));
    } else {
        QVERIFY(prompter.messages().isEmpty());
    }
    QVERIFY(!certification(path).certified);
    // A fresh store reads the trail again; an equal row count shows that the refusal left no row
    // behind, not even one about the attempt.
    ResultsStore store(path, ResultsStore::Access::ReadOnly);
    store.open();
    QCOMPARE(qint64(store.readAudit().size()), rowsBefore);   // nothing recorded
}

void TestCertification::certifiedAndUndone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("election1.mdb");
    makeWard(path);
    // The stopped attempt must not block the step once a complete collection of booth 1 follows
    // it. The stored votes are 1 + 1 for booth 1 and 1 + 0 for booth 2, the 3 votes named in the
    // reason.
    collect(path, "1", 1, 1, "abandon");
    collect(path, "1", 1, 1);   // collected again, complete
    collect(path, "2", 1, 0);
    // One signer serves both steps, so a single public key is enough to check both rows at the
    // end.
    const auto signer = std::make_shared<TrailSigner>(dir.filePath("key"));
    // Certify and undo share one script: the officer, the second person, then Yes. They differ in
    // the kind of row written and in the title of the prompts.
    auto step = [&](bool certify, const QString &officer, const QString &second) {
        ScriptedPrompter prompter;
        prompter.expectInput(officer);
        prompter.expectInput(second);
        prompter.expectMessage(Prompter::Answer::Yes);
        CertificationCommand command({prompter, path, [] { return QString(); }, {}, signer});
        const CertificationCommand::Outcome outcome = certify ? command.certify() : command.undo();
        QString why;
        QVERIFY2(prompter.verify(&why), qPrintable(why));
        QVERIFY(outcome.written);
        QCOMPARE(outcome.row.kind, QString(certify ? "certify" : "uncertify"));
        QVERIFY2(outcome.row.reason.startsWith(
                     QStringLiteral("returning officer: %1; second person: %2").arg(officer, second)),
                 qPrintable(outcome.row.reason));
        QCOMPARE(prompter.asked().at(0).title,
                 QString(certify ? "Mark Results as Certified" : "Undo Results Certification"));
    };
    // The order of the steps is fixed: certify, a repeated certify that is refused, then undo. The
    // checks on the last two trail rows below rely on it.
    step(true, "Asha Rao", "Imran Khan");
    BoothTrail::Certification c = certification(path);
    QVERIFY(c.certified);
    QVERIFY2(c.reason.endsWith("; 2 booths, 3 votes"), qPrintable(c.reason));
    QVERIFY(CertificationCommand::closedReason(c).contains("Undo Results Certification"));

    {
        // Marked once: asked again, the step says so and records nothing.
        ScriptedPrompter prompter;
        // No input is scripted, so the notice has to come before any name is asked.
        prompter.expectMessage(Prompter::Answer::Ok);
        QVERIFY(!CertificationCommand({prompter, path, {}, {}, {}}).certify().written);
        QVERIFY(prompter.messages().constFirst().text.startsWith("The results are certified already"));
    }
    // The second person is not the one from the certification: undoing needs two different
    // persons, not the same pair.
    step(false, "Asha Rao", "Meena Iyer");
    QVERIFY(!certification(path).certified);

    // Both rows are links of the chain like every other.
    ResultsStore store(path, ResultsStore::Access::ReadOnly);
    store.open();
    const std::vector<AuditRecord> rows = store.readAudit();
    QVERIFY(AuditTrail::verifyChain(rows).empty());
    // The undo is last and the certification directly before it, which also shows that the refused
    // repeat in between added no row.
    QCOMPARE(rows.back().kind, QString("uncertify"));
    QCOMPARE(rows[rows.size() - 2].kind, QString("certify"));
    // Certifying concerns the whole result, so the row names no booth.
    QVERIFY(rows.back().booth.isEmpty());
    // Signed like every other row written for the host, the certification with a checkpoint.
    const AuditTrail::SignatureCheck signatures = AuditTrail::verifySignatures(rows, {signer->publicKey()});
    QVERIFY(signatures.findings.empty());
    // Just the two rows written by the command are signed. The 12 rows from the three collect()
    // calls went through a writer that was given no signer, and they raise no finding.
    QCOMPARE(signatures.signedRows, 2);
    const std::vector<AuditCheckpoint> checkpoints = store.readCheckpoints();
    // One checkpoint for two signed rows: the undo adds none. Its size equals the sequence number
    // of the certify row, so it covers the trail up to that row.
    QCOMPARE(checkpoints.size(), size_t(1));
    QCOMPARE(checkpoints[0].size, rows[rows.size() - 2].seq);
}

// The operator reads the question in Marathi (Devanagari digits); the audit row keeps the
// English words and digits that every other reader of the trail compares.
void TestCertification::recordStaysEnglishInMarathi()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("election1.mdb");
    makeWard(path);
    collect(path, "1", 1, 1);
    collect(path, "2", 1, 0);
    // Installed after the ward is prepared, so the command is what runs in Marathi. The returned
    // code confirms that the language was really found; otherwise the test would pass the reason
    // check in plain English.
    QCOMPARE(Language::install(QStringLiteral("mr")), QStringLiteral("mr"));
    ScriptedPrompter prompter;
    prompter.expectInput("Asha Rao");
    prompter.expectInput("Imran Khan");
    prompter.expectMessage(Prompter::Answer::Yes);
    const CertificationCommand::Outcome outcome =
        CertificationCommand({prompter, path, [] { return QString(); }, {}, {}}).certify();
    // Back to English before the checks, because a failing one returns at once and would leave
    // Marathi set for whatever runs next.
    Language::install(QStringLiteral("en"));
    QVERIFY(outcome.written);
    QVERIFY2(outcome.row.reason.endsWith("; 2 booths, 3 votes"), qPrintable(outcome.row.reason));
    // The prompter kept the text as it was shown, so it is still Marathi here: the same 2 booths
    // and 3 votes as in the reason, in Devanagari digits.
    const QString question = prompter.messages().constLast().text;
    QVERIFY2(question.contains(QStringLiteral("२ बूथ, ३ मते")), qPrintable(question));
}

QTEST_GUILESS_MAIN(TestCertification)
#include "tst_certification.moc"
