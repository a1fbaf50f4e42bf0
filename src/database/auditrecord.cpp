// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/auditrecord.h"

#include <QCryptographicHash>

namespace {

void addBytes(QByteArray &out, const QByteArray &bytes)
{
    out += QByteArray::number(bytes.size());
    out += ':';
    out += bytes;
    out += ';';
}

void addText(QByteArray &out, const QString &text)
{
    addBytes(out, text.toUtf8());   // an empty text is "0:;", never the null mark
}

// A whole number, or the null mark.
void addNumber(QByteArray &out, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        out += "-;";
    else
        addBytes(out, QByteArray::number(value.toLongLong()));
}

}   // namespace

QByteArray AuditRecord::canonicalBytes() const
{
    QByteArray out;
    out.reserve(256);
    out += prevHash;
    out += ';';
    addBytes(out, QByteArray::number(seq));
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

QByteArray AuditRecord::computeHash() const
{
    return QCryptographicHash::hash(canonicalBytes(), QCryptographicHash::Sha256).toHex();
}

QString AuditRecord::createTableStatement()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ResultsAudit ("
                          "Seq INTEGER PRIMARY KEY, TimeUtc TEXT NOT NULL, CollectionId TEXT NOT NULL, "
                          "Kind TEXT NOT NULL, Booth TEXT NOT NULL, Ward TEXT, CandNo INTEGER, "
                          "OldVotes INTEGER, NewVotes INTEGER, Device TEXT NOT NULL, Reason TEXT NOT NULL, "
                          "PrevHash TEXT NOT NULL, Hash TEXT NOT NULL, KeyId TEXT, Signature TEXT)");
}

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

QString AuditCheckpoint::createTableStatement()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ResultsCheckpoint (Size INTEGER PRIMARY KEY, "
                          "HeadHash TEXT NOT NULL, CreatedUtc TEXT NOT NULL, Checkpoint TEXT NOT NULL)");
}

const QStringList &AuditRecord::columns()
{
    static const QStringList names{QStringLiteral("Seq"),    QStringLiteral("TimeUtc"),  QStringLiteral("CollectionId"),
                                   QStringLiteral("Kind"),   QStringLiteral("Booth"),    QStringLiteral("Ward"),
                                   QStringLiteral("CandNo"), QStringLiteral("OldVotes"), QStringLiteral("NewVotes"),
                                   QStringLiteral("Device"), QStringLiteral("Reason"),   QStringLiteral("PrevHash"),
                                   QStringLiteral("Hash")};
    return names;
}
