// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

// One row of the results audit trail (table ResultsAudit of the election database): a stored
// count, a count echoed to the unit whose acknowledgement is still awaited, the start, end or
// abandonment of a collection, or the certification of the results (and its undoing). Rows are
// only ever appended; each carries the SHA-256 hash of the previous row's hash and its own
// fields, so the rows form a chain that shows any row edited, deleted, inserted or moved.
//
// Each row's hash is signed with the host's key (KeyId, Signature), so that a chain rebuilt by
// whoever can write the file, but has not the key, shows; rows written before the host signed its
// trail carry no signature.
//
// The same rows, keyed by the host's id and seq, are what a central results server receives.
struct AuditRecord
{
    // What the row records.
    static constexpr const char *KindStart = "start";         // a collection began (booth acknowledged)
    static constexpr const char *KindEcho = "echo";           // a count was echoed; its "$OK" is awaited
    static constexpr const char *KindCount = "count";         // an acknowledged count, stored in ResultsList
    static constexpr const char *KindComplete = "complete";   // the collection ended after its last cycle
    static constexpr const char *KindAbandon = "abandon";     // the collection was abandoned (reason says why)
    // The returning officer's step: the results were marked as certified (reason names the
    // officer and the second person), or that mark was undone. Booth is empty on these rows.
    static constexpr const char *KindCertify = "certify";
    static constexpr const char *KindUncertify = "uncertify";

    qint64 seq = 0;         // 1, 2, 3 ... without gaps
    QString timeUtc;        // ISO 8601 in UTC with milliseconds: 2026-12-23T16:02:03.123Z
    QString collectionId;   // the same for every row of one collection
    QString kind;
    QString booth;          // the booth text as the unit sent it, without its line end
    QVariant ward;          // the booth's ward (from VotersList), null when unknown
    QVariant candNo;        // Cand_No of the row written (integer), null on collection rows
    QVariant oldVotes;      // Votes before (integer or null)
    QVariant newVotes;      // Votes after (integer), null on collection rows
    QString device;         // the serial device the unit was on
    QString reason;         // why a collection was abandoned; empty otherwise
    QByteArray prevHash;    // hex, 64 characters; the first row's is 64 zeros
    QByteArray hash;        // hex, 64 characters
    QString keyId;          // the signing key's id (8 hex digits); empty on a row written unsigned
    QByteArray signature;   // base64 of the Ed25519 signature of the hash; empty likewise

    static QByteArray genesisHash() { return QByteArray(64, '0'); }
    bool isSigned() const { return !signature.isEmpty(); }

    // The table, created beside VotersList, CandList and ResultsList when it is absent. Its
    // columns follow the fields above: Seq, TimeUtc, CollectionId, Kind, Booth, Ward, CandNo,
    // OldVotes, NewVotes, Device, Reason, PrevHash, Hash, then KeyId, Signature (added to a table
    // of before signing when the file is opened for writing; columns() are the ones every trail has).
    static QString tableName() { return QStringLiteral("ResultsAudit"); }
    static const QStringList &columns();
    static const QStringList &signatureColumns();
    static QString createTableStatement();
    // What brings a table with the given columns up to date (empty when it is).
    static QStringList upgradeStatements(const QStringList &presentColumns);

    // The bytes hashed: the previous hash, then every field from seq to reason, each as
    // "<byte length>:<UTF-8 text>;" with integers in plain decimal, and a null as "-;".
    QByteArray canonicalBytes() const;
    // SHA-256 (hex, lower case) of canonicalBytes().
    QByteArray computeHash() const;
    // hash == computeHash()
    bool hashValid() const;
};

// A checkpoint the host signed of its trail (after each completed collection), as kept in table
// ResultsCheckpoint beside the trail: the number of rows, the last row's hash, and the signed text.
struct AuditCheckpoint
{
    qint64 size = 0;
    QByteArray headHash;   // hex, as the trail holds it
    QString createdUtc;
    QByteArray text;   // the checkpoint's text (signed note)

    static QString tableName() { return QStringLiteral("ResultsCheckpoint"); }
    static QString createTableStatement();
};
