// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/auditrecord.h"

#include <QCryptographicHash>

#include <charconv>
#include <cstring>
#include <sodium.h>

namespace {

// std::to_chars writes plain decimal whatever the locale and adds no terminating zero, hence the
// explicit length. The longest qint64 takes 20 characters, so 24 are enough.
void addLength(QByteArray &out, qsizetype n)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, qint64(n)).ptr;
    out.append(digits, end - digits);
    out += ':';
}

// The length in front keeps fields apart whatever they contain: "a;b" becomes "3:a;b;", so a
// separator inside a text cannot pass for the end of a field.
void addBytes(QByteArray &out, QByteArrayView bytes)
{
    addLength(out, bytes.size());
    out.append(bytes);
    out += ';';
}

// Its UTF-8 form: written as it stands where every character is ASCII (as nearly every field is),
// converted otherwise. An empty text is "0:;", never the null mark.
void addText(QByteArray &out, const QString &text)
{
    const QChar *c = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Nothing has been appended yet at this point, so handing the whole text to addBytes()
        // leaves no half-written field. The length then counts UTF-8 bytes: a single "é" gets the
        // length 2.
        if (c[i].unicode() >= 0x80) {
            addBytes(out, text.toUtf8());
            return;
        }
    }
    // In pure ASCII the character count equals the UTF-8 byte count, so both paths write the same
    // form.
    addLength(out, n);
    const qsizetype at = out.size();
    out.resize(at + n);
    // Taken after resize(), which may move the buffer.
    char *p = out.data() + at;
    for (qsizetype i = 0; i < n; ++i)
        p[i] = char(c[i].unicode());
    out += ';';
}

// The sign counts towards the length: 12 becomes "2:12;" and -5 becomes "2:-5;".
void addInteger(QByteArray &out, qint64 value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    addBytes(out, QByteArrayView(digits, end - digits));
}

// A whole number, or the null mark.
void addNumber(QByteArray &out, const QVariant &value)
{
    // The null mark has no length, so it differs from a zero, "1:0;", and from an empty text,
    // "0:;".
    if (!value.isValid() || value.isNull())
        out += "-;";
    else
        addInteger(out, value.toLongLong());
}

}   // namespace

// Stored hashes depend on this exact order and form: any change here makes existing rows fail
// hashValid(). The fields hash, keyId and signature stay out, because the hash is computed from
// these bytes and the signature is made over the hash.
QByteArray AuditRecord::canonicalBytes() const
{
    QByteArray out;
    // Only an estimate to save reallocations; non-ASCII text may need more, and the array then
    // grows by itself.
    out.reserve(prevHash.size() + timeUtc.size() + collectionId.size() + kind.size() + booth.size() + device.size()
                + reason.size() + 160);
    out += prevHash;
    out += ';';
    addInteger(out, seq);
    addText(out, timeUtc);
    addText(out, collectionId);
    addText(out, kind);
    addText(out, booth);
    // Ward may be stored as a number or as text; its text form is what is hashed.
    if (!ward.isValid() || ward.isNull())
        out += "-;";
    else
        addText(out, ward.toString());
    addNumber(out, candNo);
    addNumber(out, oldVotes);
    addNumber(out, newVotes);
    addText(out, device);
    addText(out, reason);
    return out;
}

namespace {

// SHA-256 of the bytes: libsodium's (half the time of Qt's, for a million rows checked), Qt's
// where libsodium cannot be initialised.
void sha256(const QByteArray &bytes, unsigned char digest[32])
{
    // Runs once, on the first call. sodium_init() returns 0 on success, 1 when already initialised
    // and -1 on failure, so >= 0 accepts both good cases.
    static const bool sodium = sodium_init() >= 0;
    if (sodium) {
        crypto_hash_sha256(digest, reinterpret_cast<const unsigned char *>(bytes.constData()),
                           static_cast<unsigned long long>(bytes.size()));
        return;
    }
    // Both libraries give the same 32 bytes, so rows hashed by one verify with the other.
    const QByteArray d = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    std::memcpy(digest, d.constData(), 32);
}

}   // namespace

QByteArray AuditRecord::computeHash() const
{
    unsigned char digest[32];
    sha256(canonicalBytes(), digest);
    return QByteArray(reinterpret_cast<const char *>(digest), 32).toHex();
}

// Checks this row alone; that prevHash equals the hash of the row before is for the caller to
// compare. The length test must come first, because the loop reads 64 characters of hash.
bool AuditRecord::hashValid() const
{
    // hash == computeHash(), without making the hex text.
    if (hash.size() != 64)
        return false;
    unsigned char digest[32];
    sha256(canonicalBytes(), digest);
    static const char hex[] = "0123456789abcdef";
    const char *h = hash.constData();
    // Each byte is compared as two digits, high half first: 0xA3 must stand as "a3". Upper-case
    // digits do not match.
    for (int i = 0; i < 32; ++i) {
        if (h[2 * i] != hex[digest[i] >> 4] || h[2 * i + 1] != hex[digest[i] & 15])
            return false;
    }
    return true;
}

// An existing table is left as it is, even without KeyId and Signature; upgradeStatements()
// supplies those.
QString AuditRecord::createTableStatement()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ResultsAudit ("
                          "Seq INTEGER PRIMARY KEY, TimeUtc TEXT NOT NULL, CollectionId TEXT NOT NULL, "
                          "Kind TEXT NOT NULL, Booth TEXT NOT NULL, Ward TEXT, CandNo INTEGER, "
                          "OldVotes INTEGER, NewVotes INTEGER, Device TEXT NOT NULL, Reason TEXT NOT NULL, "
                          "PrevHash TEXT NOT NULL, Hash TEXT NOT NULL, KeyId TEXT, Signature TEXT)");
}

// SQLite ignores letter case in column names, so a present "keyid" must count, or adding it again
// would fail. A table that has KeyId but not Signature gets one statement. The added columns allow
// null, which is what older rows then hold.
QStringList AuditRecord::upgradeStatements(const QStringList &presentColumns)
{
    QStringList statements;
    for (const QString &c : signatureColumns())
        if (!presentColumns.contains(c, Qt::CaseInsensitive))
            statements << QStringLiteral("ALTER TABLE ResultsAudit ADD COLUMN %1 TEXT").arg(c);
    return statements;
}

const QStringList &AuditRecord::signatureColumns()
{
    static const QStringList names{QStringLiteral("KeyId"), QStringLiteral("Signature")};
    return names;
}

// Size is the primary key, so the table holds at most one checkpoint for a given trail length.
QString AuditCheckpoint::createTableStatement()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ResultsCheckpoint (Size INTEGER PRIMARY KEY, "
                          "HeadHash TEXT NOT NULL, CreatedUtc TEXT NOT NULL, Checkpoint TEXT NOT NULL)");
}

// recordAt() relies on this order by position, so a column added or moved here needs its offsets
// changed too.
const QStringList &AuditRecord::columns()
{
    static const QStringList names{QStringLiteral("Seq"),    QStringLiteral("TimeUtc"),  QStringLiteral("CollectionId"),
                                   QStringLiteral("Kind"),   QStringLiteral("Booth"),    QStringLiteral("Ward"),
                                   QStringLiteral("CandNo"), QStringLiteral("OldVotes"), QStringLiteral("NewVotes"),
                                   QStringLiteral("Device"), QStringLiteral("Reason"),   QStringLiteral("PrevHash"),
                                   QStringLiteral("Hash")};
    return names;
}
