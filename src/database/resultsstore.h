// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/errors.h"
#include "database/auditrecord.h"
#include "database/electiondatabase.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SqliteConnection;
class TrailSigner;

// A failure of the results store. message() names the file and what was being done; reason() is
// SQLite's own short text ("database or disk is full", "database is locked") for the status line.
class StoreError : public OperationError
{
public:
    enum class Kind {
        Other,
        NotWritable,   // the file cannot be written at all (read-only file, folder or file system)
        FileGone,      // the open file (or its write-ahead log) was deleted, renamed or replaced
    };
    StoreError(const QString &message, const QString &reason, bool notWritable = false)
        : OperationError(message), m_reason(reason), m_kind(notWritable ? Kind::NotWritable : Kind::Other)
    {}
    StoreError(const QString &message, const QString &reason, Kind kind)
        : OperationError(message), m_reason(reason), m_kind(kind)
    {}
    QString reason() const { return m_reason; }
    bool notWritable() const { return m_kind == Kind::NotWritable; }
    bool fileGone() const { return m_kind == Kind::FileGone; }

private:
    QString m_reason;
    Kind m_kind;
};

// The results collection's own connection to the election database: lookups in ResultsList, the
// durable write of a count together with its audit row, and the audit trail (ResultsAudit). It
// runs beside the recordsets of ElectionDatabase (WAL mode), so their open cursors do not block its
// commits. It is used from one thread at a time (the results worker's).
//
// Lookups compare the received text with the column as a value; the text is always bound, never
// made part of the SQL. A row matches when the column equals the text without the unit's line end
// as a value, or, when that text is a whole number in plain decimal form, the number: "12" and
// "12\r" find booth 12 whether the column holds integers or texts; an INTEGER column also takes
// "012" for 12 (SQLite's own comparison), a TEXT column keeps "012" and "12" apart.
//
// Opening a writable file creates the audit table (or adds the signature columns to one of before
// signing), the checkpoint table and the lookup index on (Booth_No, Cand_No) when they are absent;
// a file that cannot be written is opened read-only and every write fails with a StoreError that
// says so. With a signer every audit row is signed and each completed collection leaves a
// checkpoint; a signer without its key fails the write (it is tried again) rather than leave a
// row unsigned.
class ResultsStore
{
public:
    struct Row
    {
        qint64 rowid = 0;
        QVariant boothNo;   // as stored
        QVariant candNo;    // the value of Cand_No, as stored
        QVariant votes;     // as stored (null when never counted)
    };
    enum class Access {
        ReadWrite,
        ReadOnly
    };
    // How far a commit must have gone before it returns: Full to the disk (synchronous=FULL);
    // Process to the operating system, so that it survives the end of the program (a kill)
    // though not of the machine, and reaches the disk with the next Full commit.
    enum class Durability {
        Full,
        Process
    };

    explicit ResultsStore(const QString &path = ElectionDatabase::defaultFileName(), Access access = Access::ReadWrite);
    ~ResultsStore();
    ResultsStore(const ResultsStore &) = delete;
    ResultsStore &operator=(const ResultsStore &) = delete;

    // How long a statement waits for another connection's write lock before it fails (before open()).
    void setBusyTimeout(int ms) { m_busyTimeoutMs = ms; }
    // Without the audit trail nothing is written to ResultsAudit (only for measurements).
    void setAuditTrail(bool on) { m_auditTrail = on; }
    bool auditTrail() const { return m_auditTrail; }
    // Signs the audit rows written from now on (shared with whoever else signs for this host).
    void setSigner(std::shared_ptr<TrailSigner> signer) { m_signer = std::move(signer); }

    // Opens the file (never creates it) and checks ResultsList; throws OperationError naming the
    // file and what is wrong. Opening again replaces the earlier connection.
    void open();
    void close();
    bool isOpen() const;
    QString path() const;
    bool writable() const;
    QString notWritableReason() const;   // empty when writable
    static QString lookupIndexName() { return QStringLiteral("ResultsList_Booth_Cand"); }
    // An index whose leading columns are Booth_No, Cand_No exists (of any name).
    bool hasLookupIndex() const;
    bool hasAuditTable() const;

    // The rowid of the first row, in rowid order, whose Booth_No equals the booth text.
    std::optional<qint64> findBooth(const QString &boothText) const;
    // PRAGMA data_version: changes when another connection commits to the file, never for this
    // one's own commits, so what was read before is still true while it stays the same.
    qint64 dataVersion() const;
    // The first row, in rowid order, of that booth whose Cand_No equals the candidate text.
    std::optional<Row> findCandidate(const QString &boothText, const QString &candidateText) const;
    // The rowid of the row findCandidate() gives, without reading it: for a reading of many lookups.
    std::optional<qint64> findCandidateRowid(const QString &boothText, const QString &candidateText) const;
    // WardNo of the first VotersList row whose BoothNo equals the booth text; null when there is
    // none (or VotersList cannot be read).
    QVariant wardOfBooth(const QString &boothText) const;
    std::optional<Row> readRow(qint64 rowid) const;
    // Every row of ResultsList in rowid order.
    std::vector<Row> readAllRows() const;
    // The same one row at a time, none of them kept.
    void scanRows(const std::function<void(const Row &)> &each) const;
    struct RowidRange
    {
        qint64 first = 0;
        qint64 last = 0;
        qint64 count = 0;
    };
    RowidRange rowidRange() const;

    // For a reading of many lookups in a file without the lookup index that this connection
    // cannot add (opened read-only): the lookup columns are copied into a temporary table of the
    // connection, with the same column types, and indexed there; findCandidate() and
    // findCandidateRowid() then seek in it (findBooth() still seeks ResultsList). The copy is as
    // the file is at this call: use it inside readSnapshot().
    // Returns false, and changes nothing, where the file has the index, or where its columns
    // compare by a collation of their own (the copy would not compare as they do).
    bool indexLookupsForReading();
    // Every read between begin and end sees the file as it was at the first of them, whatever
    // another connection commits meanwhile (a read transaction).
    void beginReadSnapshot() const;
    void endReadSnapshot() const;

    // Appends a row to the audit trail in a transaction of its own: seq, time and the two hashes
    // are filled in here. Returns the row as written. Throws StoreError.
    AuditRecord appendAudit(AuditRecord record, Durability durability = Durability::Full);

    struct FoundWithEcho
    {
        std::optional<Row> row;             // as findCandidate() finds it
        std::optional<AuditRecord> audit;   // the "echo" row written for it (none when no row)
    };
    // The candidate's row and, when there is one, the "echo" row of the count about to be echoed
    // (record: its fields; Cand_No and the old Votes from the row, the count as the new Votes),
    // in one transaction that goes to the operating system (Durability::Process): the row is read
    // as the trail records it, and one lock is taken for both. Throws StoreError.
    FoundWithEcho findCandidateRecordingEcho(const QString &boothText, const QString &candidateText, AuditRecord record,
                                             qint16 count);

    struct StoredCount
    {
        Row row;                            // the row as it is now stored
        std::optional<AuditRecord> audit;   // the audit row written with it
    };
    // Writes the count into Votes of the row (replacing what was there) and, with the audit
    // trail, the record as a "count" row with the old and new Votes, in ONE transaction committed
    // durably before it returns: both are stored or neither. Throws StoreError.
    StoredCount storeCount(qint64 rowid, qint16 votes, AuditRecord record);

    // The audit trail in Seq order; empty when there is no ResultsAudit table.
    std::vector<AuditRecord> readAudit() const;
    // The same one row at a time, none of them kept; returns the number of rows.
    qint64 scanAudit(const std::function<void(AuditRecord &&)> &each) const;
    // The row of that Seq (the first, should there be more); none when there is none.
    std::optional<AuditRecord> readAuditRow(qint64 seq) const;
    // The checkpoints kept with the trail, in size order.
    std::vector<AuditCheckpoint> readCheckpoints() const;

    // Copies what the write-ahead log holds into the database file, without waiting for other
    // connections (SQLite's passive checkpoint). complete: the file alone now holds every commit.
    struct WalCheckpoint
    {
        bool complete = true;
        int logFrames = 0;
        int copiedFrames = 0;
    };
    WalCheckpoint walCheckpoint();

    // Throws StoreError (fileGone) when the file this connection has open, or its write-ahead
    // log, is no longer the one at its name: deleted, renamed or replaced. What is written then
    // would go to a file nobody can open again.
    void checkFiles() const;

private:
    // The statements of a collection's cycle, prepared once per connection (parsing them at every
    // call cost more than running them).
    enum class Sql {
        FindBooth,
        FindCandidate,
        ReadRow,
        Update,
        LastAudit,
        InsertAudit,
        InsertCheckpoint,
        Begin,
        Commit,
        Rollback,
        SyncNormal,
        SyncFull,
        WardOfBooth,
        DataVersion
    };
    class QSqlQuery &statement(Sql sql) const;
    void run(Sql sql, const QString &what) const;
    std::optional<Row> fetchRow(class QSqlQuery &q) const;
    void requireOpen() const;
    [[noreturn]] void fail(const QString &what, const class QSqlError &error) const;
    [[noreturn]] void failNative(const QString &what, const QString &error) const;
    void ensureWritable(const QString &what) const;
    AuditRecord insertAudit(AuditRecord record);
    // Runs inside in a write transaction of the durability, committed when inside returns.
    void writeTransaction(Durability durability, const std::function<void()> &inside);
    void insertCheckpoint(const AuditRecord &last);

    struct FileId
    {
        quint64 device = 0;
        quint64 inode = 0;
        bool known = false;
        QByteArray name;   // the path as the system takes it
    };
    static FileId fileId(const QString &path);
    static FileId fileIdOf(const QByteArray &name);
    static QString wentAway(const QString &path, const FileId &was);

    QString m_path;
    FileId m_file;
    FileId m_wal;
    QString m_walPath;
    // The booths looked up, while no other connection has committed since (PRAGMA data_version):
    // this connection changes no Booth_No and no rowid of ResultsList, so the first row of a
    // booth stays the first until another one writes.
    mutable QHash<QString, std::optional<qint64>> m_boothRows;
    mutable qint64 m_boothRowsVersion = -1;
    static constexpr int MaxBoothsKept = 256;
    Access m_access;
    int m_busyTimeoutMs;
    bool m_auditTrail = true;
    std::shared_ptr<TrailSigner> m_signer;
    std::shared_ptr<SqliteConnection> m_conn;
    struct Statements;
    mutable std::unique_ptr<Statements> m_statements;   // goes before the connection
    QString m_lookupTable;                              // where the lookups seek (ResultsList)
};
