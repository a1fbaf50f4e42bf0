// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/errors.h"
#include "database/electiondatabase.h"
#include "database/recordset.h"
#include "database/resultsreader.h"
#include "database/resultsstore.h"
#include "database/resultsworker.h"
#include "sampledb/sampledata.h"
#include "support/sqlfixture.h"
#include "support/tmpfsmount.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Order matters here: the tests read voters by ordinal, so field(0) is WardNo, field(3) SlNo,
// field(4) FName, field(5) MName and field(8) Age. The exact spelling matters as well, since
// openProblems_data() swaps FName and MName by replacing the text "FName TEXT, MName TEXT" in this
// string; with other spacing the replacement would find nothing.
const QString votersColumns =
    QStringLiteral("WardNo INTEGER, BoothNo INTEGER, City TEXT, SlNo INTEGER, FName TEXT, MName TEXT, LName TEXT, "
                   "Sex TEXT, Age INTEGER, DOB TEXT, Address1 TEXT, Address2 TEXT");
// Not the voters' order: there is no BoothNo or City, so SlNo is ordinal 1, MName 3 and Address2
// 9, and Code makes eleven columns. sampleDatabase() relies on SlNo and Address2 being there.
const QString candColumns =
    QStringLiteral("WardNo INTEGER, SlNo INTEGER, FName TEXT, MName TEXT, LName TEXT, Sex TEXT, Age INTEGER, DOB TEXT, "
                   "Address1 TEXT, Address2 TEXT, Code TEXT");
// Declared INTEGER, so a text that looks like a number is stored as a number. lookups() builds the
// table with other column types, where that conversion does not happen.
const QString resultsColumns = QStringLiteral("Booth_No INTEGER, Cand_No INTEGER, Votes INTEGER");

// Runs statements on a connection of its own (rollback journal, SQLite's default), then closes it.
void runSql(const QString &path, const QStringList &statements)
{
    QString error;
    // QVERIFY2 returns only from this helper. A failed statement marks the test as failed with
    // SQLite's reason, but the calling test goes on with its next line.
    QVERIFY2(runStatements(path, statements, &error), qPrintable(error));
}

// Builds the CREATE TABLE statements for the three tables. An empty column list leaves that table
// out: schema(QString()) gives only CandList and ResultsList. openProblems_data() joins the result
// with ';' and openProblems() splits it there again, so no statement may hold a semicolon.
QStringList schema(const QString &voters = votersColumns, const QString &cand = candColumns,
                   const QString &results = resultsColumns)
{
    QStringList s;
    if (!voters.isEmpty())
        s << QStringLiteral("CREATE TABLE VotersList (%1)").arg(voters);
    if (!cand.isEmpty())
        s << QStringLiteral("CREATE TABLE CandList (%1)").arg(cand);
    if (!results.isEmpty())
        s << QStringLiteral("CREATE TABLE ResultsList (%1)").arg(results);
    return s;
}

// Reads from the current record, not from the first, to the end, and leaves the recordset without
// a current record. A caller that has already moved on gets just the rest of the rows. The column
// count must not exceed what the recordset holds.
QList<QVariantList> drain(Recordset &rs, int columns)
{
    QList<QVariantList> rows;
    // The test comes before any field() call, because field() throws NoCurrentRecordError past the
    // end. An empty table thus gives an empty list.
    while (!rs.eof()) {
        QVariantList row;
        for (int i = 0; i < columns; ++i)
            row << rs.field(i);
        rows << row;
        rs.moveNext();
    }
    return rows;
}

// Asks one value of the file over a separate connection, so it sees only what other connections
// have committed. If the file does not open, the statement fails or no row comes back, the result
// is an invalid QVariant.
QVariant scalar(const QString &path, const QString &sql)
{
    const QString name = QStringLiteral("probe");
    QVariant v;
    {
        // The connection object and its query live in a block of their own. Both must be gone
        // before removeDatabase() below, or Qt warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                v = q.value(0);
        }
    }
    // The same name serves every call, so the connection is taken out of Qt's list each time.
    // Removing it also closes the file, which matters to tests that look at the write-ahead log or
    // at the folder afterwards.
    QSqlDatabase::removeDatabase(name);
    return v;
}

// Both signs are checked together: eof() is true and reading a field throws. It takes a const
// reference, so a temporary such as MemoryRecordset() or a dereferenced openRecordset() result can
// be passed directly.
void verifyNoCurrentRecord(const Recordset &rs)
{
    QVERIFY(rs.eof());
    QVERIFY_THROWS_EXCEPTION(NoCurrentRecordError, rs.field(0));
}

}   // namespace

// Checks the database classes against real files. A test typically writes its file with runSql()
// over a plain connection, opens it through ElectionDatabase, ResultsStore, ResultsReader or
// ResultsWorker, and checks the outcome through them or through scalar() on yet another
// connection. Qt Test calls the private slots in the order declared and runs a test once for each
// row of the slot named like it with _data. The tests share only m_dir, which init() replaces, so
// none depends on another having run.
class TstDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void cursorReadsByOrdinalInRowidOrder();
    void emptyTableHasNoCurrentRecord();
    void memoryRecordsetBehavesLikeACursor();
    void cursorValuesAreQtDriverValues_data();
    void cursorValuesAreQtDriverValues();
    void cursorHoldsNoSnapshotAndSeesOtherWriters_data();
    void cursorHoldsNoSnapshotAndSeesOtherWriters();
    void tableChangedUnderTheCursor_data();
    void tableChangedUnderTheCursor();
    void openingDoesNotReadTheTable();
    void connectionIsWalAndFullSync();

    void openProblems_data();
    void openProblems();

    void lookups_data();
    void lookups();
    void boothsSpelledDifferentlyStayApart();
    void storeReplacesAndSurvivesAnOpenCursor();
    void storeFailures();
    void countAndItsAuditRowTogether();
    void boothLookupFollowsOtherWriters_data();
    void boothLookupFollowsOtherWriters();
    void echoRowBehindALookup_data();
    void echoRowBehindALookup();
    void lookupIndexCreatedOnce();
    void readOnlyDatabase_data();
    void readOnlyDatabase();
    void refusedFileStaysAsItWas_data();
    void refusedFileStaysAsItWas();

    void sampleDatabase();
    void sampleIsDeterministicAndNotOverwritten();

private:
    // Gives the name only; nothing is created until a test writes the file. Several tests look for
    // "election1.mdb" in error messages, so the name here and the texts there belong together.
    QString path() const { return m_dir->filePath(QStringLiteral("election1.mdb")); }
    // Owns the folder of the current test. QTemporaryDir removes its folder with all contents when
    // destroyed, including any journal files left beside the database.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test runs this before each test and before each data row, so every row starts in an empty
// folder. Assigning the new folder destroys the previous one.
void TstDatabase::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Rowids 30, 10 and 20 are inserted in that order and must be read as 10, 20, 30, that is First,
// Second, Third. The names carry the expected position, so a wrong order shows at once.
void TstDatabase::cursorReadsByOrdinalInRowidOrder()
{
    // Rowids inserted out of order; an extra column after the listed ones is allowed and not read.
    runSql(path(),
           schema(votersColumns + QStringLiteral(", Extra TEXT"))
               + QStringList{
                   QStringLiteral("INSERT INTO VotersList (rowid, WardNo, City, FName, MName, Age, Extra) "
                                  "VALUES (30, 3, 'Pune', 'Third', NULL, 33, 'x')"),
                   QStringLiteral("INSERT INTO VotersList (rowid, WardNo, City, FName, MName, Age) VALUES (10, 1, "
                                  "'Salem', 'First', '', 2.5)"),
                   QStringLiteral("INSERT INTO VotersList (rowid, WardNo, City, FName, MName, Age) VALUES (20, '02', "
                                  "'Kochi', 'Second', 'M', 22)"),
               });
    ElectionDatabase db(path());
    QVERIFY2(db.open(), qPrintable(db.problems().join('\n')));
    auto rs = db.openRecordset(QStringLiteral("VotersList"));
    QVERIFY(!rs->eof());

    // Twelve columns are read although the table has thirteen; Extra follows the listed ones and
    // shifts no ordinal.
    const QList<QVariantList> rows = drain(*rs, 12);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).at(4), QVariant(QStringLiteral("First")));
    QCOMPARE(rows.at(1).at(4), QVariant(QStringLiteral("Second")));
    QCOMPARE(rows.at(2).at(4), QVariant(QStringLiteral("Third")));
    // Values as SQLite holds them: integer, real, text (the TEXT-looking '02' in an INTEGER column
    // became 2), null, empty text.
    QCOMPARE(rows.at(0).at(0).typeId(), QMetaType::LongLong);
    // INTEGER affinity turns a real into an integer only when nothing is lost. 2.5 has a fraction,
    // so it stays a real.
    QCOMPARE(rows.at(0).at(8), QVariant(2.5));
    QCOMPARE(rows.at(1).at(0), QVariant(qlonglong(2)));
    QCOMPARE(rows.at(0).at(2), QVariant(QStringLiteral("Salem")));
    QVERIFY(rows.at(2).at(5).isNull());
    // A null and an empty QString compare equal in Qt, so the comparison with QString() below
    // cannot tell them apart; this line is what shows that '' did not become a null.
    QVERIFY(!rows.at(0).at(5).isNull());
    QCOMPARE(rows.at(0).at(5).toString(), QString());

    verifyNoCurrentRecord(*rs);
    rs->moveNext();   // stays past the end
    verifyNoCurrentRecord(*rs);
}

// An empty table is not an error: opening succeeds, and the recordset is past the end from the
// start.
void TstDatabase::emptyTableHasNoCurrentRecord()
{
    runSql(path(), schema());
    ElectionDatabase db(path());
    QVERIFY(db.open());
    for (const auto *tableDef :
         {&ElectionDatabase::voters(), &ElectionDatabase::candidates(), &ElectionDatabase::results()}) {
        // The names come from the table specs, so a table renamed there is followed here without a
        // change.
        auto rs = db.openRecordset(tableDef->name);
        verifyNoCurrentRecord(*rs);
        QCOMPARE(NoCurrentRecordError().code(), 3021);
    }
}

// The rows held in memory follow the same rules as the cursor on a file: the first row is current
// after construction, eof() turns true only on moving past the last row, and further moves change
// nothing.
void TstDatabase::memoryRecordsetBehavesLikeACursor()
{
    MemoryRecordset rs({{1, QStringLiteral("a")}, {2, QStringLiteral("b")}});
    QCOMPARE(rs.field(1), QVariant(QStringLiteral("a")));
    rs.moveNext();
    QCOMPARE(rs.field(0), QVariant(2));
    QVERIFY(!rs.eof());
    rs.moveNext();
    verifyNoCurrentRecord(rs);
    rs.moveNext();
    verifyNoCurrentRecord(rs);
    // Without rows there is no first record, so a default-constructed set is at its end before any
    // move.
    verifyNoCurrentRecord(MemoryRecordset());
}

// Each row gives a declared column type and a value to store under it. The type matters because
// SQLite converts on storing according to it. No expected values are listed: the test reads them
// from the same file through Qt's own driver.
void TstDatabase::cursorValuesAreQtDriverValues_data()
{
    QTest::addColumn<QString>("columnType");   // of the columns holding the value
    QTest::addColumn<QString>("value");        // an SQL expression

    QTest::newRow("ASCII text") << "TEXT"
                                << "'Pune'";
    QTest::newRow("empty text") << "TEXT"
                                << "''";
    QTest::newRow("Latin-1 letters") << "TEXT"
                                     << "'Zoë Müller'";
    QTest::newRow("Devanagari") << "TEXT"
                                << "'पुणे नगर'";
    QTest::newRow("beyond 16 bits") << "TEXT"
                                    << "'x 😀 y'";
    // The cast makes text of the bytes without ending it at the NUL. A reader that took the value
    // as a NUL-terminated string would return its first character alone instead of all four.
    QTest::newRow("ASCII text with a NUL") << "TEXT"
                                           << "CAST(X'41004243' AS TEXT)";
    // Text in SQLite is not checked for valid UTF-8, so such bytes can be in a file. The cursor
    // has to replace them with the same characters, and as many of them, as the driver does.
    QTest::newRow("bytes that are not UTF-8") << "TEXT"
                                              << "CAST(X'41C328FF42' AS TEXT)";
    QTest::newRow("overlong UTF-8") << "TEXT"
                                    << "CAST(X'41C080E0808042' AS TEXT)";
    QTest::newRow("integer") << "INTEGER"
                             << "42";
    // The lower limit of a signed 64-bit integer. Its magnitude is one more than the largest
    // positive value, so negating a parsed positive number would not reach it.
    QTest::newRow("smallest 64-bit integer") << "INTEGER"
                                             << "-9223372036854775808";
    QTest::newRow("real") << "REAL"
                          << "2.5";
    QTest::newRow("real in an INTEGER column") << "INTEGER"
                                               << "-0.125";
    // Unlike -0.125 above, 3.0 has an exact integer form, so the column stores the integer 3 and
    // the value must come back as an integer type.
    QTest::newRow("whole real in an INTEGER column") << "INTEGER"
                                                     << "3.0";
    QTest::newRow("null") << "TEXT"
                          << "NULL";
    // A column without a declared type converts nothing: what is inserted is stored as it is.
    QTest::newRow("null, untyped") << ""
                                   << "NULL";
    QTest::newRow("blob") << "BLOB"
                          << "X'00FF80417A'";
    QTest::newRow("empty blob") << ""
                                << "X''";
    // TEXT affinity turns the number into the text '12' on storing, so a string is expected, not
    // an integer.
    QTest::newRow("integer in a TEXT column") << "TEXT"
                                              << "12";
    QTest::newRow("number-like text in an INTEGER column") << "INTEGER"
                                                           << "'02'";
    // A word has no numeric form, so it stays text even in an INTEGER column. The type has to be
    // taken from each value, not from the column's declaration.
    QTest::newRow("word in an INTEGER column") << "INTEGER"
                                               << "'Salem'";
    // Stays text with both zeros. In an INTEGER column the same literal would be stored as 7.
    QTest::newRow("number-like text, untyped") << ""
                                               << "'007'";
    QTest::newRow("integer, untyped") << ""
                                      << "7";
}

// Whatever the file stores, the cursor gives the value Qt's driver gives for it, type and all,
// on its first row and on the rows after.
void TstDatabase::cursorValuesAreQtDriverValues()
{
    QFETCH(QString, columnType);
    QFETCH(QString, value);

    // The value in the third and in the last column, beside ordinary ones.
    runSql(path(),
           {QStringLiteral("CREATE TABLE VotersList (WardNo INTEGER, BoothNo INTEGER, City %1, SlNo INTEGER, FName "
                           "TEXT, MName TEXT, LName TEXT, Sex TEXT, Age INTEGER, DOB TEXT, Address1 TEXT, Address2 %1)")
                .arg(columnType),
            QStringLiteral("INSERT INTO VotersList (rowid, WardNo, BoothNo, City, SlNo, FName, MName, LName, Sex, Age, "
                           "DOB, Address1, Address2) VALUES (5, 1, 2, %1, 3, 'Asha', '', 'Rao', 'F', 41, "
                           "'02/03/1985', 'Lane 4', %1)")
                .arg(value),
            QStringLiteral("INSERT INTO VotersList (rowid, City, Address2) VALUES (9, %1, %1)").arg(value),
            QStringLiteral("INSERT INTO VotersList (rowid, City, Address2) VALUES (12, %1, %1)").arg(value)});
    // The empty first argument leaves out VotersList, which was just created with the column type
    // under test. The other two tables are needed because open() reports a missing table as a
    // problem.
    runSql(path(), schema(QString()));

    const QStringList &columns = ElectionDatabase::voters().columns;
    QList<QVariantList> expected;
    {
        // A connection straight through Qt's driver supplies the expected values. It has its own
        // block so that it and its query are destroyed before removeDatabase().
        QSqlDatabase ref = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reference"));
        ref.setDatabaseName(path());
        QVERIFY(ref.open());
        QSqlQuery q(ref);
        // The rowid order matches the cursor's, so row r of one list is row r of the other: rowids
        // 5, 9 and 12.
        QVERIFY(q.exec(QStringLiteral("SELECT %1 FROM VotersList ORDER BY rowid").arg(columns.join(", "))));
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < columns.size(); ++i)
                row << q.value(i);
            expected << row;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reference"));
    // Guards the loop below: had the reference read nothing and the cursor nothing either, there
    // would be no values to compare and the test would pass.
    QCOMPARE(expected.size(), 3);

    ElectionDatabase db(path());
    QVERIFY2(db.open(), qPrintable(db.problems().join('\n')));
    const QList<QVariantList> rows = drain(*db.openRecordset(QStringLiteral("VotersList")), int(columns.size()));
    QCOMPARE(rows.size(), expected.size());
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant &got = rows[r][c], &want = expected[r][c];
            const QString where = QStringLiteral("row %1, %2: %3 where %4 is expected")
                                      .arg(QString::number(r + 1), columns[c], got.toString(), want.toString());
            // The types are compared first because QVariant converts between numeric types when
            // comparing: an int 2 equals a qlonglong 2. Equality alone would let a wrong type
            // through.
            QVERIFY2(got.metaType() == want.metaType(), qPrintable(where));
            QVERIFY2(got.isNull() == want.isNull() && got == want, qPrintable(where));
            // A null value and an empty one stay apart, in text and in bytes.
            QVERIFY2(got.toString().isNull() == want.toString().isNull(), qPrintable(where));
            QVERIFY2(got.toByteArray().isNull() == want.toByteArray().isNull(), qPrintable(where));
            if (want.typeId() == QMetaType::QString)
                QCOMPARE(got.toString().size(), want.toString().size());
        }
    }
}

// The file holds A, B and C at rowids 10, 20 and 30, and "moves" says which is current when the
// other connection writes: 0 is A, 1 is B, 2 is C. The names expected afterwards are the records
// with a rowid above the current one in the changed table.
void TstDatabase::cursorHoldsNoSnapshotAndSeesOtherWriters_data()
{
    QTest::addColumn<int>("moves");               // before the other connection writes
    QTest::addColumn<QStringList>("change");      // on another connection
    QTest::addColumn<QStringList>("readAfter");   // FName of the records the moves after it reach

    QTest::newRow("next record deleted") << 0 << QStringList{"DELETE FROM VotersList WHERE rowid = 20"}
                                         << QStringList{"C"};
    // The cursor stands on rowid 20 when that row goes. It must still go on from there to rowid
    // 30, so its place cannot depend on the row still existing.
    QTest::newRow("current record deleted")
        << 1 << QStringList{"DELETE FROM VotersList WHERE rowid = 20"} << QStringList{"C"};
    QTest::newRow("record inserted before the next")
        << 0 << QStringList{"INSERT INTO VotersList (rowid, FName) VALUES (15, 'A2')"} << QStringList{"A2", "B", "C"};
    // Rowid 5 lies below the current 20, so the new row is not met on the way forward.
    QTest::newRow("record inserted behind the cursor")
        << 1 << QStringList{"INSERT INTO VotersList (rowid, FName) VALUES (5, 'Z')"} << QStringList{"C"};
    // After two moves C is current and the end has not been reached yet, so rows added behind it
    // are still read.
    QTest::newRow("records appended after the last")
        << 2
        << QStringList{"INSERT INTO VotersList (rowid, FName) VALUES (40, 'D')",
                       "INSERT INTO VotersList (rowid, FName) VALUES (50, 'E')"}
        << QStringList{"D", "E"};
    QTest::newRow("next record changed") << 0 << QStringList{"UPDATE VotersList SET FName = 'B2' WHERE rowid = 20"}
                                         << QStringList{"B2", "C"};
    QTest::newRow("every record deleted") << 1 << QStringList{"DELETE FROM VotersList"} << QStringList{};
}

// Between two moves the cursor holds no read snapshot: another connection's commit is copied
// into the file and the write-ahead log emptied (a TRUNCATE checkpoint waits for every reader),
// and the next move reads the table as it is then.
void TstDatabase::cursorHoldsNoSnapshotAndSeesOtherWriters()
{
    QFETCH(int, moves);
    QFETCH(QStringList, change);
    QFETCH(QStringList, readAfter);

    runSql(path(),
           schema()
               + QStringList{"INSERT INTO VotersList (rowid, FName) VALUES (10, 'A')",
                             "INSERT INTO VotersList (rowid, FName) VALUES (20, 'B')",
                             "INSERT INTO VotersList (rowid, FName) VALUES (30, 'C')"});
    ElectionDatabase db(path());
    QVERIFY(db.open());
    auto rs = db.openRecordset(QStringLiteral("VotersList"));
    for (int i = 0; i < moves; ++i)
        rs->moveNext();
    // FName is ordinal 4, and the names run from A by letter, so one move gives 'A' + 1 = 'B'.
    QCOMPARE(rs->field(4), QVariant(QString(QLatin1Char(char('A' + moves)))));

    runSql(path(), change);
    const QString wal = path() + QStringLiteral("-wal");
    // The change went through the write-ahead log: db.open() had put the file in WAL mode, which
    // other connections then follow. The log is still there after runSql() closed its connection,
    // since db holds the file open; SQLite clears the log up when the last connection closes.
    QVERIFY(QFileInfo(wal).size() > 0);
    QCOMPARE(scalar(path(), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")), QVariant(qlonglong(0)));
    QCOMPARE(QFileInfo(wal).size(), qint64(0));
    // The current record is the one read before the change.
    QCOMPARE(rs->field(4), QVariant(QString(QLatin1Char(char('A' + moves)))));

    // Moves off the record read before the change first, since drain() starts with the current
    // record and would otherwise list it as well.
    rs->moveNext();
    QStringList read;
    for (const QVariantList &row : drain(*rs, 12))
        read << row.at(4).toString();
    QCOMPARE(read, readAfter);
    // Having run to the end, the cursor must hold no snapshot either.
    QCOMPARE(scalar(path(), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")), QVariant(qlonglong(0)));
}

// Each row names the moment of the change, the statements that break the table, those that bring
// it back, and the error expected. The moment decides whether the statement fails when it is
// prepared or when it fetches, and so which driver text ends the message.
void TstDatabase::tableChangedUnderTheCursor_data()
{
    QTest::addColumn<QString>("when");   // "between moves", "before opening", "before opening, seen"
    QTest::addColumn<QStringList>("change");
    QTest::addColumn<QStringList>("restore");
    QTest::addColumn<QString>("error");   // as Qt's driver words it

    const QStringList rename{"ALTER TABLE VotersList RENAME COLUMN FName TO Given"};
    const QStringList renameBack{"ALTER TABLE VotersList RENAME COLUMN Given TO FName"};
    const QStringList drop{"DROP TABLE VotersList"};
    // Brings back only VotersList, with a single row named New. That name lets the test tell the
    // recreated table from the original, which held A and B.
    const QStringList recreate = schema(votersColumns, QString(), QString())
        + QStringList{"INSERT INTO VotersList (rowid, FName) VALUES (3, 'New')"};
    // The trailing space is part of the expected text: SQLite's words come first, then the
    // driver's, which each row appends.
    const QString noColumn = QStringLiteral("no such column: VotersList.FName ");
    const QString noTable = QStringLiteral("no such table: VotersList ");
    // A renamed column is an error, not its old name read as every record's value.
    QTest::newRow("column renamed between moves")
        << "between moves" << rename << renameBack << noColumn + "Unable to fetch row";
    QTest::newRow("table dropped between moves")
        << "between moves" << drop << recreate << noTable + "Unable to fetch row";
    // The connection finds the change when it reads the first record.
    QTest::newRow("column renamed before opening")
        << "before opening" << rename << renameBack << noColumn + "Unable to fetch row";
    QTest::newRow("table dropped before opening")
        << "before opening" << drop << recreate << noTable + "Unable to fetch row";
    // The connection has read the new schema already: the statement cannot be prepared.
    QTest::newRow("column renamed and seen before opening")
        << "before opening, seen" << rename << renameBack << noColumn + "Unable to execute statement";
    QTest::newRow("table dropped and seen before opening")
        << "before opening, seen" << drop << recreate << noTable + "Unable to execute statement";
}

// A table changed by another program after the checks: the move that cannot read it says why
// (a cursor that cannot read its first record has none, with a warning), the cursor stays past
// the end, and once the table is back the operator's start from the first record reads it.
void TstDatabase::tableChangedUnderTheCursor()
{
    QFETCH(QString, when);
    QFETCH(QStringList, change);
    QFETCH(QStringList, restore);
    QFETCH(QString, error);

    runSql(path(),
           schema()
               + QStringList{"INSERT INTO VotersList (rowid, FName) VALUES (10, 'A')",
                             "INSERT INTO VotersList (rowid, FName) VALUES (20, 'B')"});
    ElectionDatabase db(path());
    QVERIFY(db.open());
    std::unique_ptr<Recordset> rs;
    if (when.startsWith(QLatin1String("before opening"))) {
        runSql(path(), change);
        if (when.endsWith(QLatin1String("seen"))) {
            // Any read of the table on the connection reads its schema again.
            QSqlQuery q(QSqlDatabase::database(db.connectionName(), false));
            // The result is not checked because it differs by case: with the table dropped the
            // statement fails, with a column renamed it succeeds. Either way the connection has
            // taken note of the new schema.
            q.exec(QStringLiteral("SELECT count(*) FROM VotersList"));
        }
        // Has to be announced before the call that warns. It also makes the warning obligatory, as
        // Qt Test fails a test whose expected message never comes. The error is escaped because
        // its dots would otherwise match any character.
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(QStringLiteral("cannot read.*VotersList.*") + QRegularExpression::escape(error)));
        rs = db.openRecordset(QStringLiteral("VotersList"));
    } else {
        rs = db.openRecordset(QStringLiteral("VotersList"));
        QCOMPARE(rs->field(4), QVariant(QStringLiteral("A")));
        runSql(path(), change);
        try {
            // A failure during a move is thrown, unlike one on opening, which gives a recordset
            // without a current record and a warning.
            rs->moveNext();
            QFAIL("moved on over a changed table");
        } catch (const OperationError &e) {
            // Both values go into one arg() call, which fills the places in a single pass; a
            // percent sign in the path is thus not taken for a place marker.
            QCOMPARE(e.message(), QStringLiteral("%1: table VotersList cannot be read: %2").arg(path(), error));
        }
    }
    verifyNoCurrentRecord(*rs);
    rs->moveNext();
    verifyNoCurrentRecord(*rs);

    runSql(path(), restore);
    // Tells the two ways of restoring apart: after DROP the table is a new one with one row, after
    // a rename it still has its two original rows.
    const bool recreated = change.constFirst().startsWith(QLatin1String("DROP"));
    // The same recordset object recovers. No new one is opened, so a failed read must not leave it
    // unusable.
    rs->moveFirst();
    QVERIFY(!rs->eof());
    QCOMPARE(rs->field(4), QVariant(QString::fromLatin1(recreated ? "New" : "A")));
    rs->moveNext();
    // One comparison covers both cases: the recreated table ends after New, so eof() is true,
    // while the renamed one still has B to come.
    QCOMPARE(rs->eof(), recreated);
}

// Opening must cost about one record, however long the list is. The test compares the opening time
// with the time for reading the whole table, so it does not rest on a fixed limit in milliseconds.
void TstDatabase::openingDoesNotReadTheTable()
{
    // 300,000 voters from a recursive query.
    runSql(
        path(),
        schema()
            + QStringList{QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) "
                "INSERT INTO VotersList SELECT i % 99, 1, 'Pune', i, 'Name' || i, '', 'Patil', 'M', 40, '01/01/1984', "
                "'Address one', 'Address two' FROM n")});
    ElectionDatabase db(path());
    QVERIFY(db.open());

    QElapsedTimer t;
    t.start();
    auto rs = db.openRecordset(QStringLiteral("VotersList"));
    // Taken before the first field is looked at, so that only the opening is measured.
    const qint64 openNs = t.nsecsElapsed();
    QCOMPARE(rs->field(4), QVariant(QStringLiteral("Name1")));

    // Reading on to the end, one row at a time, is where the time goes.
    t.restart();
    // SlNo, ordinal 3, is the row's number from 1 up, so each row read adds exactly one. The total
    // of 300000 shows that the timed loop really went through the whole table and fetched values.
    int count = 0;
    for (; !rs->eof(); rs->moveNext())
        count += rs->field(3).toInt() > 0;
    const qint64 readNs = t.nsecsElapsed();
    QCOMPARE(count, 300000);
    // Opening may take less than a twentieth of the reading: if reading takes 200 ms, opening has
    // to stay under 10 ms. A cursor that loaded the table on opening would spend a large part of
    // the reading time there.
    QVERIFY2(openNs * 20 < readNs,
             qPrintable(QStringLiteral("opening took %1 us, reading %2 us").arg(openNs / 1000).arg(readNs / 1000)));
}

// WAL lets the voter cursor and the store's commits go on side by side, and FULL has SQLite sync
// the log at each commit, so that a stored count survives a power cut.
void TstDatabase::connectionIsWalAndFullSync()
{
    runSql(path(), schema());   // a file in rollback-journal mode
    ElectionDatabase db(path());
    QVERIFY(db.open());
    // Asked on the database's own connection, because the synchronous setting belongs to a
    // connection and is not kept in the file. The second argument keeps Qt from opening the
    // connection if it were closed.
    QSqlQuery q(QSqlDatabase::database(db.connectionName(), false));
    QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
    QVERIFY(q.exec(QStringLiteral("PRAGMA synchronous")) && q.next());
    QCOMPARE(q.value(0).toInt(), 2);   // FULL
    // Two databases on one file have connections of their own.
    ElectionDatabase other(path());
    QVERIFY(other.open());
    QVERIFY(other.connectionName() != db.connectionName());
}

// Every broken setup yields exactly one problem line, and a fault in one table leaves the others
// usable. A fault of the file itself leaves none usable.
void TstDatabase::openProblems_data()
{
    QTest::addColumn<QString>("setup");           // "missing", "text", "jet", or SQL run on a new file
    QTest::addColumn<QStringList>("fragments");   // all in the one problem line
    QTest::addColumn<QStringList>("usable");

    const QStringList all{QStringLiteral("VotersList"), QStringLiteral("CandList"), QStringLiteral("ResultsList")};
    QTest::newRow("missing file") << "missing" << QStringList{"election1.mdb: the file does not exist"}
                                  << QStringList{};
    QTest::newRow("text file") << "text" << QStringList{"election1.mdb: is not a SQLite database"} << QStringList{};
    QTest::newRow("Access file") << "jet" << QStringList{"election1.mdb: is an Access (Jet) database"} << QStringList{};
    // An empty second argument leaves out CandList alone; the joined statements are split at the
    // semicolons again by the test.
    QTest::newRow("missing table") << schema(votersColumns, QString()).join(';')
                                   << QStringList{"election1.mdb: table CandList is missing"}
                                   << QStringList{"VotersList", "ResultsList"};
    // The second fragment is the full list of expected columns, which the message has to show
    // besides the missing one.
    QTest::newRow("missing column") << schema(votersColumns, candColumns, "Booth_No INTEGER, Votes INTEGER").join(';')
                                    << QStringList{"election1.mdb: table ResultsList has no column Cand_No",
                                                   "Booth_No, Cand_No, Votes"}
                                    << QStringList{"VotersList", "CandList"};
    // Columns are counted from 0 in the message: WardNo, BoothNo, City and SlNo are 0 to 3, so the
    // first one out of place is 4. The order is checked, not just the presence, because records
    // are read by ordinal.
    QTest::newRow("columns out of order")
        << schema(QString(votersColumns).replace("FName TEXT, MName TEXT", "MName TEXT, FName TEXT")).join(';')
        << QStringList{"election1.mdb: table VotersList: column 4 is MName where FName is expected"}
        << QStringList{"CandList", "ResultsList"};
    QTest::newRow("a view is not a table")
        << (schema(QString()) + QStringList{"CREATE VIEW VotersList AS SELECT 1 AS WardNo"}).join(';')
        << QStringList{"election1.mdb: table VotersList is a view"} << QStringList{"CandList", "ResultsList"};
    // SQLite ignores case in column names, so this file is in order and every table is usable.
    QTest::newRow("names differ only in case") << schema(votersColumns.toLower()).join(';') << QStringList{} << all;
}

// Prepares the file the row asks for, opens it, and compares the problem line and the usable
// tables. Any setup that is not one of the three words is run as SQL.
void TstDatabase::openProblems()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, fragments);
    QFETCH(QStringList, usable);

    if (setup == QLatin1String("text") || setup == QLatin1String("jet")) {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The length is given because the text holds NUL bytes; without it QByteArray would stop
        // at the first one and be empty. The 20 are 4 leading bytes, 15 characters and a closing
        // NUL.
        const QByteArray head = setup == QLatin1String("jet") ? QByteArray("\0\1\0\0Standard Jet DB\0", 20)
                                                              : QByteArray("Ward,Booth,City\n7,1,Pune\n");
        // The padding makes the file longer than SQLite's 100-byte header, so it is judged by its
        // content and not refused for being short.
        f.write(head + QByteArray(4096, 'x'));
    } else if (setup != QLatin1String("missing")) {
        runSql(path(), setup.split(';'));
    }
    // The problem names the file as the program was given it.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    // No path is given, so the default name is looked up in the current directory, which was just
    // set to the test's folder.
    ElectionDatabase db;
    QCOMPARE(db.open(), fragments.isEmpty());
    // Leaves the test's folder, which the next init() removes.
    QDir::setCurrent(QDir::tempPath());

    if (fragments.isEmpty()) {
        QVERIFY2(db.problems().isEmpty(), qPrintable(db.problems().join('\n')));
    } else {
        // A single line even where the fault makes several tables unusable: a missing file is
        // reported once, not once for each table.
        QCOMPARE(db.problems().size(), 1);
        for (const QString &f : fragments)
            QVERIFY2(db.problems().constFirst().contains(f), qPrintable(db.problems().constFirst()));
    }
    for (const auto *tableDef :
         {&ElectionDatabase::voters(), &ElectionDatabase::candidates(), &ElectionDatabase::results()}) {
        QCOMPARE(db.tableUsable(tableDef->name), usable.contains(tableDef->name));
        if (!usable.contains(tableDef->name))
            verifyNoCurrentRecord(*db.openRecordset(tableDef->name));
    }
    // Opening never creates the file.
    if (setup == QLatin1String("missing"))
        QVERIFY(!QFile::exists(path()));
}

// Crosses the declared column type with the form in which the numbers are inserted. The type
// decides what is stored: '12' becomes 12 in an INTEGER column, 12 becomes '12' in a TEXT column,
// and an untyped column keeps either as it came.
void TstDatabase::lookups_data()
{
    QTest::addColumn<QString>("columnType");
    QTest::addColumn<bool>("asText");
    QTest::newRow("INTEGER column, integers") << "INTEGER" << false;
    QTest::newRow("INTEGER column, texts") << "INTEGER" << true;
    QTest::newRow("TEXT column, texts") << "TEXT" << true;
    QTest::newRow("TEXT column, integers") << "TEXT" << false;
    QTest::newRow("untyped column, integers") << "" << false;
    QTest::newRow("untyped column, texts") << "" << true;
}

// Booth and candidate numbers arrive as text and must find the same rows whichever way the file
// stores them. The expected row is the first by rowid, and each lookup is tried on a store opened
// for writing and on a read-only one where both offer it.
void TstDatabase::lookups()
{
    QFETCH(QString, columnType);
    QFETCH(bool, asText);

    // rowid: booth, candidate
    const QList<QPair<int, int>> rows{{7, 1}, {12, 1}, {12, 2}, {12, 2}, {13, 3}, {12, 4}};
    QStringList sql{
        QStringLiteral("CREATE TABLE ResultsList (Booth_No %1, Cand_No %1, Votes INTEGER)").arg(columnType)};
    // List position i becomes rowid i + 1, so the first (12, 2) is rowid 3 and its repeat is rowid
    // 4.
    for (int i = 0; i < rows.size(); ++i) {
        const QString f = asText ? QStringLiteral("'%1'") : QStringLiteral("%1");
        sql << QStringLiteral("INSERT INTO ResultsList (rowid, Booth_No, Cand_No, Votes) VALUES (%1, %2, %3, 0)")
                   .arg(i + 1)
                   .arg(f.arg(rows[i].first), f.arg(rows[i].second));
    }
    // Rows whose key holds a null: found by no lookup (and no hindrance to the temporary index).
    sql << QStringLiteral("INSERT INTO ResultsList (rowid, Booth_No, Cand_No, Votes) VALUES (7, NULL, 2, 0)")
        << QStringLiteral("INSERT INTO ResultsList (rowid, Booth_No, Cand_No, Votes) VALUES (8, 99, NULL, 0)");
    runSql(path(), sql);

    // The reading's rowid-only lookup in the temporary index of a connection that cannot add the
    // file's own, before the store below (opened for writing) adds it.
    ResultsStore reading(path(), ResultsStore::Access::ReadOnly);
    reading.open();
    reading.beginReadSnapshot();
    QVERIFY(reading.indexLookupsForReading());
    reading.endReadSnapshot();   // the copy stays with the connection
    ResultsStore store(path());
    store.open();
    // boothRow is the rowid expected for the booth alone, candRow the one for booth and candidate
    // together; 0 stands for nothing found, as value_or(0) gives it below.
    struct Case
    {
        const char *booth;
        const char *cand;
        int boothRow;
        int candRow;
    };
    // Booth 12 begins at rowid 2 and its candidate 2 at rowid 3. Candidate 4 exists in booth 12
    // only, so booth 7 with 4 finds the booth at rowid 1 and no candidate. Booth 99 has just rowid
    // 8, whose candidate is null: the booth is found, the candidate is not. The quoted texts must
    // be compared as values and never become part of the statement.
    const Case cases[] = {
        {"12", "2", 2, 3},                                             // the first of two equal rows
        {"12\r", "2\r\n", 2, 3},                                       // the unit's line end
        {"12", "3", 2, 0},                                             // candidate 3 is only in booth 13
        {"13", "3", 5, 5},       {"7", "4", 1, 0}, {"1", "1", 0, 0},   // no prefix match
        {"99", "1", 8, 0},       {"", "", 0, 0},   {"12' OR '1'='1", "1' OR '1'='1", 0, 0},
    };
    QList<Case> all(std::begin(cases), std::end(cases));
    // An INTEGER column compares the text as a number; elsewhere "012" is not "12".
    if (columnType == QLatin1String("INTEGER"))
        all.append({"012", "02", 2, 3});
    else
        all.append({"012", "02", 0, 0});
    for (const Case &c : all) {
        // Percent-encoded so that a carriage return or line feed in the request is visible in the
        // failure message instead of breaking its line.
        const QString what = QStringLiteral("booth %1, candidate %2")
                                 .arg(QString::fromLatin1(c.booth).toUtf8().toPercentEncoding(),
                                      QString::fromLatin1(c.cand).toUtf8().toPercentEncoding());
        for (const ResultsStore *s : {&store, &reading})
            QVERIFY2(s->findBooth(QString::fromLatin1(c.booth)).value_or(0) == c.boothRow, qPrintable(what));
        const auto cand = store.findCandidate(QString::fromLatin1(c.booth), QString::fromLatin1(c.cand));
        QVERIFY2((cand ? cand->rowid : 0) == c.candRow, qPrintable(what));
        // The reading's rowid-only lookup finds the same row, in the file's index and in a temporary one.
        for (const ResultsStore *s : {&store, &reading})
            QVERIFY2(s->findCandidateRowid(QString::fromLatin1(c.booth), QString::fromLatin1(c.cand)).value_or(0)
                         == c.candRow,
                     qPrintable(what));
        // Turns the rowid back into a list position: rowid 3 is rows[2], which is candidate 2.
        if (cand)
            QCOMPARE(cand->candNo.toInt(), rows[c.candRow - 1].second);
    }
}

void TstDatabase::boothsSpelledDifferentlyStayApart()
{
    // Text-typed numbers: "012" and "12" are two booths, and a count for one never lands on the other.
    runSql(path(),
           {QStringLiteral("CREATE TABLE ResultsList (Booth_No TEXT, Cand_No TEXT, Votes INTEGER)"),
            QStringLiteral("INSERT INTO ResultsList (rowid, Booth_No, Cand_No, Votes) VALUES (1, '12', '1', 0)"),
            QStringLiteral("INSERT INTO ResultsList (rowid, Booth_No, Cand_No, Votes) VALUES (2, '012', '1', 0)")});
    ResultsStore store(path());
    store.open();
    QCOMPARE(store.findBooth(QStringLiteral("012")).value_or(0), 2);
    QCOMPARE(store.findBooth(QStringLiteral("12")).value_or(0), 1);
    QCOMPARE(store.findCandidate(QStringLiteral("012"), QStringLiteral("1"))->rowid, 2);
    // The candidate is text in this table too, so "01" does not find '1', although booth "012"
    // exists.
    QVERIFY(!store.findCandidate(QStringLiteral("012"), QStringLiteral("01")));
}

void TstDatabase::storeReplacesAndSurvivesAnOpenCursor()
{
    // Rollback-journal file: the program's own connections must make it WAL, or the open voter
    // cursor below blocks the commit ("database is locked" after the busy timeout).
    QStringList sql = schema();
    for (int i = 1; i <= 50; ++i)
        sql << QStringLiteral("INSERT INTO VotersList (WardNo, FName) VALUES (1, 'V%1')").arg(i);
    // The first two rows of the table, so candidate 1 has rowid 1 and candidate 2 rowid 2; the
    // check on candidate 1 further down shows that a count changes its own row alone.
    sql << "INSERT INTO ResultsList VALUES (4, 1, 0)"
        << "INSERT INTO ResultsList VALUES (4, 2, 0)";
    runSql(path(), sql);

    ElectionDatabase db(path());
    QVERIFY(db.open());
    auto voters = db.openRecordset(QStringLiteral("VotersList"));
    // Leaves the cursor open in the middle of the list while the counts are stored.
    voters->moveNext();
    QCOMPARE(voters->field(4), QVariant(QStringLiteral("V2")));

    ResultsStore store(path());
    store.open();
    const auto row = store.findCandidate(QStringLiteral("4"), QStringLiteral("2"));
    QVERIFY(row);
    QElapsedTimer t;
    t.start();
    // Two counts for one row in succession: the second replaces the first, so 321 is expected and
    // not the sum 338.
    store.storeCount(row->rowid, 17, AuditRecord());
    store.storeCount(row->rowid, 321, AuditRecord());
    QVERIFY2(t.elapsed() < 2000, "the commit waited for the open cursor");

    const QString votesOf2 = QStringLiteral("SELECT Votes FROM ResultsList WHERE Cand_No = 2");
    // Read over another connection, which sees committed data only.
    QCOMPARE(scalar(path(), votesOf2), QVariant(qlonglong(321)));
    QCOMPARE(scalar(path(), QStringLiteral("SELECT Votes FROM ResultsList WHERE Cand_No = 1")), QVariant(qlonglong(0)));
    // Committed, not just written: a store closed at once leaves the count in place.
    store.close();
    QCOMPARE(scalar(path(), votesOf2), QVariant(qlonglong(321)));
    // The cursor goes on where it was.
    voters->moveNext();
    QCOMPARE(voters->field(4), QVariant(QStringLiteral("V3")));
}

// Goes through three states of one file: absent, without ResultsList, and complete. Each failure
// has to be reported as an exception and leave things so that the next step works.
void TstDatabase::storeFailures()
{
    ResultsStore missing(path());
    // Plain SQLite would create a missing file on opening; the store has to refuse and leave the
    // folder empty.
    QVERIFY_THROWS_EXCEPTION(OperationError, missing.open());
    QVERIFY(!QFile::exists(path()));
    QVERIFY(!missing.isOpen());
    // A store whose open() failed throws on use as well, instead of answering that the booth was
    // not found.
    QVERIFY_THROWS_EXCEPTION(OperationError, missing.findBooth(QStringLiteral("1")));

    runSql(path(), schema(votersColumns, candColumns, QString()));
    ResultsStore noTable(path());
    try {
        noTable.open();
        QFAIL("opened without ResultsList");
    } catch (const OperationError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("election1.mdb: table ResultsList is missing")),
                 qPrintable(e.message()));
    }

    runSql(path(),
           {QStringLiteral("CREATE TABLE ResultsList (%1)").arg(resultsColumns),
            QStringLiteral("INSERT INTO ResultsList VALUES (1, 1, 5)")});
    ResultsStore store(path());
    store.open();
    // An update for a rowid that is not there changes no row and would pass in SQL without an
    // error. The store has to treat it as a failure, or a count would be lost without notice.
    QVERIFY_THROWS_EXCEPTION(OperationError, store.storeCount(99, 1, AuditRecord()));
    // The failed write leaves no transaction open: the next one works.
    store.storeCount(1, -3, AuditRecord());
    // The value is stored as given, sign included.
    QCOMPARE(scalar(path(), QStringLiteral("SELECT Votes FROM ResultsList")), QVariant(qlonglong(-3)));
}

// What a folder holds: each file's name, size and bytes.
QMap<QString, QByteArray> folderContents(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // Hidden and system files are listed as well, so that anything added to the folder shows up in
    // the comparison.
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile file(f.filePath());
        // A file that cannot be opened gets a marker text, which keeps it apart from an empty one.
        // The map is sorted by name, so two listings compare equal whatever order the folder gives
        // them in.
        files.insert(f.fileName(), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable"));
    }
    return files;
}

void TstDatabase::countAndItsAuditRowTogether()
{
    runSql(
        path(),
        schema()
            + QStringList{"INSERT INTO ResultsList VALUES (12, 1, NULL)", "INSERT INTO ResultsList VALUES (12, 2, 5)"});
    ResultsStore store(path());
    store.open();
    // The caller supplies only collection, booth and device. The kind, sequence number, previous
    // hash, candidate and both vote figures are filled in by the store from the row it updates.
    AuditRecord fields;
    fields.collectionId = QStringLiteral("C");
    fields.booth = QStringLiteral("12");
    fields.device = QStringLiteral("/dev/ttyS0");
    // Candidate 2 holds 5 votes, so storing 8 has to give an audit row with 5 as the old figure
    // and 8 as the new one.
    const auto stored = store.storeCount(store.findCandidate("12", "2")->rowid, 8, fields);
    QCOMPARE(stored.row.votes.toInt(), 8);
    QVERIFY(stored.audit);
    QCOMPARE(stored.audit->kind, QStringLiteral("count"));
    QCOMPARE(stored.audit->seq, 1);
    // The first row of a trail has no predecessor, so it links to the fixed genesis hash.
    QCOMPARE(stored.audit->prevHash, AuditRecord::genesisHash());
    QCOMPARE(stored.audit->candNo.toInt(), 2);
    QCOMPARE(stored.audit->oldVotes.toInt(), 5);
    QCOMPARE(stored.audit->newVotes.toInt(), 8);
    QVERIFY(stored.audit->hashValid());
    QCOMPARE(store.readAudit().size(), size_t(1));
    QCOMPARE(store.readAudit().front().hash, stored.audit->hash);

    // An audit row that cannot be written takes the count with it: both or neither.
    runSql(path(),
           {"DROP TABLE ResultsAudit",
            QString(AuditRecord::createTableStatement())
                .replace("Kind TEXT NOT NULL", "Kind TEXT NOT NULL CHECK (Kind <> 'count')")});
    try {
        store.storeCount(store.findCandidate("12", "1")->rowid, 9, fields);
        QFAIL("stored without its audit row");
    } catch (const StoreError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("the audit row cannot be written")), qPrintable(e.message()));
    }
    // Candidate 1 started with a null, not with 0. Finding the null again shows that the 9 was
    // undone along with the audit row.
    QVERIFY(scalar(path(), QStringLiteral("SELECT Votes FROM ResultsList WHERE Cand_No = 1")).isNull());
    QCOMPARE(scalar(path(), QStringLiteral("SELECT count(*) FROM ResultsAudit")).toInt(), 0);
}

void TstDatabase::boothLookupFollowsOtherWriters_data()
{
    QTest::addColumn<QStringList>("change");   // by another connection, between two lookups
    QTest::addColumn<int>("booth12");          // the first row of booth 12 afterwards (0: none)
    QTest::addColumn<int>("booth20");
    QTest::newRow("nothing else written") << QStringList() << 1 << 0;
    // Rowid 2 is also booth 12, so it becomes the booth's first row.
    QTest::newRow("its first row deleted") << QStringList{"DELETE FROM ResultsList WHERE rowid = 1"} << 2 << 0;
    QTest::newRow("its first row now another booth")
        << QStringList{"UPDATE ResultsList SET Booth_No = 13 WHERE rowid = 1"} << 2 << 0;
    QTest::newRow("all its rows deleted") << QStringList{"DELETE FROM ResultsList WHERE Booth_No = 12"} << 0 << 0;
    QTest::newRow("a booth that was not there")
        << QStringList{"INSERT INTO ResultsList (rowid, Booth_No, Cand_No) VALUES (9, 20, 1)"} << 1 << 9;
}

void TstDatabase::boothLookupFollowsOtherWriters()
{
    // The booth is looked up at every cycle of a collection; a lookup answered again from the
    // last one must still see what another program (an import) changed meanwhile.
    QFETCH(QStringList, change);
    QFETCH(int, booth12);
    QFETCH(int, booth20);
    runSql(path(),
           schema()
               + QStringList{"INSERT INTO ResultsList (rowid, Booth_No, Cand_No) VALUES (1, 12, 1)",
                             "INSERT INTO ResultsList (rowid, Booth_No, Cand_No) VALUES (2, 12, 2)",
                             "INSERT INTO ResultsList (rowid, Booth_No, Cand_No) VALUES (3, 13, 1)"});
    ResultsStore store(path());
    store.open();
    // One lookup that finds a row and one that finds none come before the change. Both answers
    // could be remembered, and both kinds have to be given up when another connection writes.
    QCOMPARE(store.findBooth(QStringLiteral("12")).value_or(0), 1);
    QVERIFY(!store.findBooth(QStringLiteral("20")));
    // The store's own counts change no booth's first row.
    store.storeCount(2, 7, AuditRecord());
    if (!change.isEmpty())
        runSql(path(), change);
    QCOMPARE(store.findBooth(QStringLiteral("12")).value_or(0), booth12);
    // With the line end the text differs from the one before, yet the booth is the same and must
    // give the same row.
    QCOMPARE(store.findBooth(QStringLiteral("12\r")).value_or(0), booth12);
    QCOMPARE(store.findBooth(QStringLiteral("20")).value_or(0), booth20);
}

void TstDatabase::echoRowBehindALookup_data()
{
    // Requests in order; the last is the "echo" row sent right behind a lookup of the candidate
    // (the count text arrived while the lookup was on its way). Where "other writer" is set,
    // another connection sets Votes of candidate 2 (5) to 6 between the first request and the rest.
    QTest::addColumn<QStringList>("before");   // "lookup CAND" or "audit"
    QTest::addColumn<bool>("otherWriter");
    QTest::addColumn<QString>("candidate");   // of the echo row
    QTest::addColumn<int>("rowid");           // that the echo row is for (0: none found, no row)
    QTest::addColumn<QVariant>("oldVotes");
    QTest::newRow("right behind its lookup") << QStringList{"lookup 2"} << false << "2" << 2 << QVariant(5);
    QTest::newRow("right behind its lookup, another writer between")
        << QStringList{"lookup 2"} << true << "2" << 2 << QVariant(6);
    QTest::newRow("behind another candidate's lookup") << QStringList{"lookup 1"} << true << "2" << 2 << QVariant(6);
    QTest::newRow("something came between") << QStringList{"lookup 2", "audit"} << true << "2" << 2 << QVariant(6);
    QTest::newRow("no such candidate") << QStringList{"lookup 9"} << true << "9" << 0 << QVariant();
}

// An echo request may reuse the row of the lookup just before it instead of searching again. The
// old votes in its audit row must still be those in the file when it is written, and the candidate
// must be the one the echo names.
void TstDatabase::echoRowBehindALookup()
{
    QFETCH(QStringList, before);
    QFETCH(bool, otherWriter);
    QFETCH(QString, candidate);
    QFETCH(int, rowid);
    QFETCH(QVariant, oldVotes);
    runSql(path(),
           schema()
               + QStringList{"INSERT INTO ResultsList (rowid, Booth_No, Cand_No, Votes) VALUES (1, 12, 1, NULL)",
                             "INSERT INTO ResultsList (rowid, Booth_No, Cand_No, Votes) VALUES (2, 12, 2, 5)"});
    // With CallerThread the requests are worked off within submit(), so the replies can be
    // examined right after it without an event loop.
    ResultsWorker worker(path(), ResultsWorker::Threading::CallerThread);
    std::vector<ResultsWorker::Reply> replies;
    connect(&worker, &ResultsWorker::answered, this,
            [&replies](const ResultsWorker::Reply &reply) { replies.push_back(reply); });
    AuditRecord fields;
    fields.collectionId = QStringLiteral("C");
    fields.booth = QStringLiteral("12");
    fields.device = QStringLiteral("/dev/ttyS0");
    for (int i = 0; i < before.size(); ++i) {
        ResultsWorker::Request r;
        r.booth = QStringLiteral("12");
        if (before[i].startsWith(QLatin1String("lookup"))) {
            r.kind = ResultsWorker::Request::Kind::FindCandidate;
            // Takes what follows the space: "lookup 2" gives candidate "2".
            r.candidate = before[i].section(QLatin1Char(' '), 1);
        } else {
            r.kind = ResultsWorker::Request::Kind::Audit;
            r.audit = fields;
            r.audit.kind = QString::fromLatin1(AuditRecord::KindStart);
        }
        worker.submit(r);
        // Only after the first request, so the other connection's commit falls between the lookup
        // and whatever follows it.
        if (i == 0 && otherWriter)
            runSql(path(), {"UPDATE ResultsList SET Votes = 6 WHERE rowid = 2"});
    }
    ResultsWorker::Request echo;
    echo.kind = ResultsWorker::Request::Kind::FindCandidate;
    // Set in every row, even where the request before was for another candidate or was no lookup.
    // The flag is thus only a hint, and the worker has to check that it holds.
    echo.sameLookupAsBefore = true;
    echo.booth = QStringLiteral("12");
    echo.candidate = candidate;
    // This figure becomes the new votes of the audit row. The request kind is still a lookup; the
    // echo count is what asks for a row to be written with it.
    echo.echoCount = 7;
    echo.audit = fields;
    echo.audit.kind = QString::fromLatin1(AuditRecord::KindEcho);
    worker.submit(echo);
    // One reply for each request, none left out or merged, so the last reply is the echo's.
    QCOMPARE(replies.size(), size_t(before.size() + 1));
    const ResultsWorker::Reply &reply = replies.back();
    QCOMPARE(reply.row ? reply.row->rowid : 0, rowid);
    // An audit row is written only for a candidate that was found; for candidate 9 there is
    // neither a row nor an entry.
    QCOMPARE(reply.audit.has_value(), rowid != 0);
    if (!reply.audit)
        return;
    QCOMPARE(reply.audit->kind, QStringLiteral("echo"));
    QCOMPARE(reply.audit->candNo.toInt(), candidate.toInt());
    QCOMPARE(reply.audit->oldVotes.toInt(), oldVotes.toInt());
    QCOMPARE(reply.audit->newVotes.toInt(), 7);
    // Written: the trail holds it as the reply gives it.
    ResultsStore reading(path(), ResultsStore::Access::ReadOnly);
    reading.open();
    // The hash covers the record's content, so comparing it compares the stored row with the
    // reply.
    QCOMPARE(reading.readAudit().back().hash, reply.audit->hash);
}

void TstDatabase::lookupIndexCreatedOnce()
{
    runSql(path(), schema());
    {
        // The block closes the store before the indexes are counted and the file is opened a
        // second time.
        ResultsStore store(path());
        store.open();
        QVERIFY(store.hasLookupIndex());
    }
    const QString indexes =
        QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'ResultsList'");
    QCOMPARE(scalar(path(), indexes).toInt(), 1);
    ResultsStore again(path());
    again.open();
    QCOMPARE(scalar(path(), indexes).toInt(), 1);

    // An index of another name on the same leading columns serves as well: none is added.
    const QString other = m_dir->filePath(QStringLiteral("other.mdb"));
    // The index begins with Booth_No and Cand_No, which is what a search by those two needs; the
    // Votes column after them does no harm. The count therefore stays at 1.
    runSql(other, schema() + QStringList{"CREATE INDEX ByBooth ON ResultsList (Booth_No, Cand_No, Votes)"});
    ResultsStore store(other);
    store.open();
    QCOMPARE(scalar(other, indexes).toInt(), 1);
}

// Two ways of being unwritable, each with a file in rollback-journal mode and in WAL mode. WAL is
// the harder case, because SQLite normally wants to create files beside the database even for
// reading.
void TstDatabase::readOnlyDatabase_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("wal");   // the program had the file in WAL mode before
    QTest::newRow("write-protected file and folder") << "permissions" << false;
    QTest::newRow("write-protected, WAL mode") << "permissions" << true;
    QTest::newRow("read-only file system") << "mount" << false;
    QTest::newRow("read-only file system, WAL mode") << "mount" << true;
}

// A file that cannot be written is opened read-only: the lists can be loaded, the counts cannot be
// stored, the message says "cannot be written", and nothing on disk changes.
void TstDatabase::readOnlyDatabase()
{
    QFETCH(QString, how);
    QFETCH(bool, wal);
    if (how == QLatin1String("permissions") && ::geteuid() == 0)
        QSKIP("root writes a write-protected file; the read-only file system rows cover root");
    const QString folder = m_dir->filePath(QStringLiteral("ro"));
    QVERIFY(QDir().mkpath(folder));
    TmpfsMount mount;
    if (how == QLatin1String("mount") && !mount.mount(folder, 4 << 20))
        QSKIP(qPrintable(mount.errorString()));
    const QString file = folder + QStringLiteral("/election1.mdb");
    runSql(file,
           schema()
               + QStringList{"INSERT INTO VotersList (WardNo, BoothNo, FName) VALUES (3, 12, 'Asha')",
                             "INSERT INTO ResultsList VALUES (12, 1, 4)"});
    // Opening switches the file to WAL mode, which is kept in the file itself. The temporary
    // object is destroyed at the end of the statement, so its connection is closed before the file
    // is protected.
    if (wal)
        QVERIFY(ElectionDatabase(file).open());
    if (how == QLatin1String("mount")) {
        QVERIFY2(mount.remountReadOnly(), qPrintable(mount.errorString()));
    } else {
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // Without write permission on the folder no journal or shared-memory file can be created
        // beside the database. The file's own permission would not prevent that.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
    }
    const auto before = folderContents(folder);

    {
        // The block closes every connection before the folder is compared, so that traces left by
        // closing would show too.
        ElectionDatabase db(file);
        // open() returns false because there is a problem to report, yet the tables stay usable
        // and can be read. A caller must not take the false to mean that nothing can be loaded.
        QVERIFY(!db.open());
        QVERIFY2(db.problems().size() == 1, qPrintable(db.problems().join('\n')));
        const QString problem = db.problems().constFirst();
        QVERIFY2(problem.contains(QStringLiteral("cannot be written"))
                     && !problem.contains(QStringLiteral("cannot be read")),
                 qPrintable(problem));
        QVERIFY(db.tableUsable(QStringLiteral("VotersList")));
        QCOMPARE(db.openRecordset(QStringLiteral("VotersList"))->field(4), QVariant(QStringLiteral("Asha")));

        ResultsStore store(file);
        store.open();
        QVERIFY(!store.writable());
        // The store adds its index only to a file it can write; findBooth() must work without it.
        QVERIFY(!store.hasLookupIndex());
        QVERIFY(store.findBooth(QStringLiteral("12")));
        try {
            store.storeCount(*store.findBooth(QStringLiteral("12")), 5, AuditRecord());
            QFAIL("stored into a read-only file");
        } catch (const StoreError &e) {
            // Lets a caller tell a file that cannot be written from other store errors without
            // reading the message.
            QVERIFY(e.notWritable());
            QVERIFY2(e.reason().contains(QStringLiteral("cannot be written")), qPrintable(e.reason()));
        }
        ResultsReader reader;
        QVERIFY2(reader.open(file), qPrintable(reader.lastError()));
        QCOMPARE(reader.readAll()->size(), size_t(1));
    }
    QCOMPARE(folderContents(folder), before);
    if (how == QLatin1String("permissions"))
        ::chmod(QFile::encodeName(folder).constData(), 0755);
}

void TstDatabase::refusedFileStaysAsItWas_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problem");
    QTest::newRow("empty file") << QByteArray() << "election1.mdb: is empty (0 bytes), not an election database";
    // 15 bytes repeated 400 times make 6000, well beyond the length of a SQLite header, so the
    // content decides and not the size.
    QTest::newRow("text file") << QByteArray("Ward,Booth\n7,1\n").repeated(400)
                               << "election1.mdb: is not a SQLite database";
}

// A file the program refuses is left exactly as it was: no header written, no journal files beside it.
void TstDatabase::refusedFileStaysAsItWas()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);
    QFile f(path());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    // The time is noted besides the bytes, because a file rewritten with the same content would
    // pass the comparison of contents.
    const QDateTime modified = QFileInfo(path()).lastModified();
    const auto before = folderContents(m_dir->path());

    ElectionDatabase db(path());
    // Three classes open the same file in turn and each must refuse it without a trace; the
    // comparison at the end covers them all.
    QVERIFY(!db.open());
    QVERIFY2(db.problems().join('\n').contains(problem), qPrintable(db.problems().join('\n')));
    ResultsStore store(path());
    QVERIFY_THROWS_EXCEPTION(OperationError, store.open());
    ResultsReader reader;
    QVERIFY(!reader.open(path()));
    QVERIFY2(reader.lastError().contains(problem), qPrintable(reader.lastError()));

    QCOMPARE(folderContents(m_dir->path()), before);
    QCOMPARE(QFileInfo(path()).lastModified(), modified);
}

// The sample holds rows made for particular cases, such as values exactly as wide as their field
// or wider, followed by ordinary ones. SampleRows gives their numbers counted from 1, hence the -
// 1 wherever one is used as a list index.
void TstDatabase::sampleDatabase()
{
    SampleOptions opts;
    opts.voters = 30;
    opts.candidates = 6;
    opts.booths = 3;
    QString error;
    QCOMPARE(writeSampleDatabase(path(), opts, &error), SampleResult::Written);

    ElectionDatabase db(path());
    QVERIFY2(db.open(), qPrintable(db.problems().join('\n')));

    // Pairs a table with the width of each of its columns, in the order of the table spec. The
    // spec is held by reference, as ElectionDatabase hands out a lasting object.
    struct Widths
    {
        const ElectionDatabase::TableSpec &tableDef;
        QList<int> widths;
        int rows;
    };   // -1: unpadded
    const Widths lists[] = {
        {ElectionDatabase::voters(), {2, 2, 15, 4, 15, 15, 15, 1, 3, -1, 27, 27}, opts.voters},
        {ElectionDatabase::candidates(), {2, 4, 15, 15, 15, 1, 3, -1, 29, 29, -1}, opts.candidates},
    };
    for (const Widths &list : lists) {
        auto rs = db.openRecordset(list.tableDef.name);
        const QList<QVariantList> rows = drain(*rs, int(list.tableDef.columns.size()));
        QCOMPARE(rows.size(), list.rows);
        for (int col = 0; col < list.widths.size(); ++col) {
            if (list.widths[col] < 0)
                continue;
            const QString name = list.tableDef.name + QLatin1Char('.') + list.tableDef.columns[col];
            // The width is that of the value as text, so a number is measured by its digits:
            // WardNo has width 2, and its exact value needs two characters, the overlong one at
            // least three.
            QVERIFY2(rows[SampleRows::ExactWidth - 1][col].toString().size() == list.widths[col], qPrintable(name));
            QVERIFY2(rows[SampleRows::OverWidth - 1][col].toString().size() > list.widths[col], qPrintable(name));
        }
        QCOMPARE(rows[SampleRows::EmptyMiddleName - 1][list.tableDef.columns.indexOf("MName")], QVariant(QString("")));
    }
    auto voters = drain(*db.openRecordset(QStringLiteral("VotersList")), 12);
    QCOMPARE(voters[SampleRows::Ordinary - 1][0], QVariant(qlonglong(7)));
    QVERIFY(voters[SampleRows::NullValue - 1][5].isNull());
    // mid() starts at this index counted from 0, which is the row right after the one with the
    // null. The loop thus skips the made-up cases up to there and checks only the regular voters.
    for (const QVariantList &v : voters.mid(SampleRows::NullValue)) {
        QCOMPARE(v[8].typeId(), QMetaType::LongLong);
        QVERIFY(v[8].toInt() >= 18 && v[8].toInt() <= 99);
        QVERIFY(v[7] == "M" || v[7] == "F");
        QVERIFY(QDate::fromString(v[9].toString(), QStringLiteral("dd/MM/yyyy")).isValid());
    }
    auto cands = drain(*db.openRecordset(QStringLiteral("CandList")), 11);
    // Ordinal 9 is Address2 in CandList, whereas the voters' null above is in MName.
    QVERIFY(cands[SampleRows::NullValue - 1][9].isNull());

    // One results row per booth and candidate, booth by booth, no votes yet.
    const auto results = drain(*db.openRecordset(QStringLiteral("ResultsList")), 3);
    QCOMPARE(results.size(), opts.booths * opts.candidates);
    for (int i = 0; i < results.size(); ++i) {
        // With 6 candidates, i = 7 is booth 7 / 6 + 1 = 2 and candidate 7 % 6 = 1, the second in
        // the list. Cand_No has to equal that candidate's SlNo, ordinal 1 of CandList.
        QCOMPARE(results[i][0], QVariant(qlonglong(i / opts.candidates + 1)));
        QCOMPARE(results[i][1], cands[i % opts.candidates][1]);
        QCOMPARE(results[i][2], QVariant(qlonglong(0)));
    }
    QCOMPARE(scalar(path(), QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
}

// The same options must give the same data and another seed other data. The contents are compared
// record by record, not byte by byte, so differences in the file's layout do not count.
void TstDatabase::sampleIsDeterministicAndNotOverwritten()
{
    // Puts the rows of all three tables into one list, so that a single comparison covers the
    // whole database.
    auto readAll = [](const QString &file) {
        ElectionDatabase db(file);
        db.open();
        QList<QVariantList> all;
        for (const auto *tableDef :
             {&ElectionDatabase::voters(), &ElectionDatabase::candidates(), &ElectionDatabase::results()})
            all += drain(*db.openRecordset(tableDef->name), int(tableDef->columns.size()));
        return all;
    };
    SampleOptions opts;
    opts.voters = 200;
    const QString a = m_dir->filePath("a.mdb"), b = m_dir->filePath("b.mdb"), c = m_dir->filePath("c.mdb");
    QCOMPARE(writeSampleDatabase(a, opts), SampleResult::Written);
    QCOMPARE(writeSampleDatabase(b, opts), SampleResult::Written);
    opts.seed = 2;
    QCOMPARE(writeSampleDatabase(c, opts), SampleResult::Written);
    QCOMPARE(readAll(a), readAll(b));
    QVERIFY(readAll(a) != readAll(c));

    // An existing file is left alone unless overwriting is asked for.
    QCOMPARE(writeSampleDatabase(a, opts), SampleResult::AlreadyExists);
    QCOMPARE(readAll(a), readAll(b));
    opts.overwrite = true;
    QCOMPARE(writeSampleDatabase(a, opts), SampleResult::Written);
    // With overwriting allowed, a takes on the data of seed 2 and so equals c.
    QCOMPARE(readAll(a), readAll(c));
    // No partial file may be left beside the finished one.
    QVERIFY(!QFile::exists(a + ".part"));

    QString error;
    // Without booths there could be no results rows; the writer has to refuse and give a reason.
    opts.booths = 0;
    QCOMPARE(writeSampleDatabase(m_dir->filePath("d.mdb"), opts, &error), SampleResult::Failed);
    QVERIFY(!error.isEmpty());
}

// Runs the tests with a core application only, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstDatabase)
#include "tst_database.moc"
