// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "signing/signingkey.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// A signed statement of how far a host's results audit trail went: the number of rows and the
// hash of the last one. Anyone holding a checkpoint taken earlier can later prove that the trail
// still extends it (row N still has that hash, and the chain ties every row before it), so rows
// cut from the end, or a trail rewritten, show once a checkpoint has left the host.
//
// The text is the checkpoint form of transparency logs, a signed note:
//
//   kestrun-terminal/audit/<host id>              the origin: whose trail
//   <number of rows>                              decimal
//   <base64 of the last row's 32-byte SHA-256>
//                                                 an empty line, then one line per signature:
//   — <key name> <base64 of the 4-byte key id and the 64-byte Ed25519 signature>
//
// Each line ends with a line feed; a signature covers the first three lines with theirs (the
// note's body). Lines after the third and before the empty one are extensions, kept and signed
// but not read.
struct Checkpoint
{
    struct Signature
    {
        QString keyName;
        quint32 keyId = 0;
        QByteArray signature;   // 64 bytes
    };

    QString origin;
    qint64 size = 0;
    QByteArray headHash;   // 32 bytes
    QList<QByteArray> extensions;
    QList<Signature> signatures;

    static QString originFor(const QString &hostId);
    // The host id in an origin made by originFor(); empty for any other origin.
    static QString hostIdOf(const QString &origin);
    // Signed by the key: the trail's size and the last row's hash (hex, as the trail holds it).
    static Checkpoint make(const QString &origin, qint64 size, const QByteArray &headHashHex, const SigningKey &key);
    // nullopt with *error set when the text is not a checkpoint. Windows line ends are taken.
    static std::optional<Checkpoint> parse(const QByteArray &text, QString *error = nullptr);

    QByteArray body() const;
    QByteArray text() const;
    QByteArray headHashHex() const { return headHash.toHex(); }
    // The first of the keys whose signature on this checkpoint verifies, if any.
    std::optional<VerifierKey> signedBy(const QList<VerifierKey> &keys) const;
};
