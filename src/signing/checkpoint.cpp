// SPDX-License-Identifier: GPL-3.0-or-later
#include "signing/checkpoint.h"

#include <QUuid>
#include <QtEndian>

namespace {

// Writes, signs, reads and checks checkpoints as text. make() fills the fields, signs the bytes
// body() builds from them and stores that signature; text() puts the body, an empty line and the
// signature lines together. parse() goes the other way and checks form alone: a parsed checkpoint
// proves nothing until signedBy() has matched one of its signatures to a key the caller supplies.
// signedBy() rebuilds the body from the fields, so parsing and writing must agree on the bytes.
const QString OriginPrefix = QStringLiteral("kestrun-terminal/audit/");
// "— ": an em dash and a space start every signature line.
const QByteArray SignatureMark = QByteArrayLiteral("\xE2\x80\x94 ");

bool decimal(const QByteArray &text, qint64 *value)
{
    // Leading zeros are refused because body() writes the number afresh: "007" would come back as
    // "7" and no longer match the signed bytes. Nineteen digits are the most a qint64 can need.
    if (text.isEmpty() || text.size() > 19 || (text.size() > 1 && text[0] == '0'))
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    // Nineteen digits can still overflow: 9223372036854775808 passes the checks above and fails
    // here.
    bool ok = false;
    *value = text.toLongLong(&ok);
    return ok;
}

}   // namespace

QString Checkpoint::originFor(const QString &hostId)
{
    return OriginPrefix + hostId;
}

QString Checkpoint::hostIdOf(const QString &origin)
{
    if (!origin.startsWith(OriginPrefix))
        return {};
    const QString id = origin.mid(OriginPrefix.size());
    // Text that is no UUID and the all-zero UUID both give a null QUuid, so both count as no host
    // id.
    return QUuid::fromString(id).isNull() ? QString() : id;
}

QByteArray Checkpoint::body() const
{
    QByteArray b = origin.toUtf8() + '\n' + QByteArray::number(size) + '\n' + headHash.toBase64() + '\n';
    for (const QByteArray &e : extensions)
        b += e + '\n';
    return b;
}

QByteArray Checkpoint::text() const
{
    QByteArray t = body() + '\n';
    for (const Signature &s : signatures) {
        QByteArray raw(4, '\0');
        qToBigEndian<quint32>(s.keyId, raw.data());
        raw += s.signature;
        t += SignatureMark + s.keyName.toUtf8() + ' ' + raw.toBase64() + '\n';
    }
    return t;
}

Checkpoint Checkpoint::make(const QString &origin, qint64 size, const QByteArray &headHashHex, const SigningKey &key)
{
    Checkpoint c;
    c.origin = origin;
    c.size = size;
    c.headHash = QByteArray::fromHex(headHashHex);
    const VerifierKey &v = key.verifier();
    // body() leaves the signatures out but reads the other fields, so those must be set before
    // this call.
    c.signatures.append({v.name(), v.keyId(), key.sign(c.body())});
    return c;
}

std::optional<Checkpoint> Checkpoint::parse(const QByteArray &input, QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<Checkpoint> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QByteArray text = input;
    text.replace("\r\n", "\n");
    if (!text.endsWith('\n'))
        text += '\n';
    const qsizetype blank = text.indexOf("\n\n");
    if (blank < 0)
        return fail(QStringLiteral("no empty line between the checkpoint and its signatures"));
    // The cut falls before the last body line's own line feed; keeping it would make split() add
    // an empty last entry, which would be taken for an extension.
    const QList<QByteArray> lines = text.left(blank).split('\n');
    if (lines.size() < 3)
        return fail(QStringLiteral("a checkpoint has an origin, a size and a hash line"));
    Checkpoint c;
    c.origin = QString::fromUtf8(lines[0]);
    if (c.origin.isEmpty())
        return fail(QStringLiteral("the origin line is empty"));
    if (!decimal(lines[1], &c.size))
        return fail(QStringLiteral("the size line \"%1\" is not a number").arg(QString::fromUtf8(lines[1])));
    const auto hash = QByteArray::fromBase64Encoding(lines[2], QByteArray::AbortOnBase64DecodingErrors);
    if (!hash || hash.decoded.size() != 32)
        return fail(QStringLiteral("the hash line is not a 32-byte hash in base64"));
    c.headHash = *hash;
    c.extensions = lines.mid(3);

    const QList<QByteArray> signatureLines = text.mid(blank + 2).split('\n');
    for (const QByteArray &line : signatureLines) {
        if (line.isEmpty())
            continue;
        if (!line.startsWith(SignatureMark))
            return fail(QStringLiteral("a signature line must start with \"\u2014 \""));
        const QList<QByteArray> parts = line.mid(SignatureMark.size()).split(' ');
        if (parts.size() != 2)
            return fail(QStringLiteral("a signature line holds a key name and a signature"));
        const auto raw = QByteArray::fromBase64Encoding(parts[1], QByteArray::AbortOnBase64DecodingErrors);
        // Four bytes of key id and at least one of signature; verify() later insists on the full
        // 64.
        if (!raw || raw.decoded.size() < 5)
            return fail(QStringLiteral("a signature is not in base64"));
        c.signatures.append(
            {QString::fromUtf8(parts[0]), qFromBigEndian<quint32>(raw.decoded.constData()), raw.decoded.mid(4)});
    }
    if (c.signatures.isEmpty())
        return fail(QStringLiteral("the checkpoint is not signed"));
    return c;
}

std::optional<VerifierKey> Checkpoint::signedBy(const QList<VerifierKey> &keys) const
{
    const QByteArray b = body();
    for (const Signature &s : signatures)
        for (const VerifierKey &k : keys)
            if (k.keyId() == s.keyId && k.name() == s.keyName && k.verify(b, s.signature))
                return k;
    return std::nullopt;
}
