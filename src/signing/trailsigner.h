// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "signing/keyfolder.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <memory>

// Signs a host's results audit trail as it is written: each row's hash as the row is appended,
// and a checkpoint of the whole trail after each completed collection. The key comes from the
// key folder at the first use (made there when there is none); a key that cannot be had is a
// failure of the write, tried again with it, so that no row is written unsigned behind a
// signed one. Thread-safe: the results store signs on its own thread.
class TrailSigner
{
public:
    explicit TrailSigner(const QString &keyFolder = KeyFolder::defaultPath());
    // A signer with the key in hand (tests, benchmarks).
    explicit TrailSigner(std::shared_ptr<const SigningKey> key);

    // The host id checkpoints name in their origin.
    void setHostId(const QString &hostId);
    QString hostId() const;

    struct RowSignature
    {
        QString keyId;          // 8 hex digits
        QByteArray signature;   // base64 of the 64 bytes
    };
    // Throws OperationError when the key cannot be had.
    RowSignature signRow(const QByteArray &hashHex);
    // The checkpoint text of a trail of that many rows ending in that hash. Throws OperationError.
    QByteArray checkpoint(qint64 size, const QByteArray &headHashHex);
    VerifierKey publicKey();

    // What a row's signature covers: a label (so that no other signed text can pass for a
    // row's) and the row's hash in hex, each followed by a line feed.
    static QByteArray rowMessage(const QByteArray &hashHex);
    // The row's signature (base64) by that key.
    static bool rowSignatureValid(const VerifierKey &key, const QByteArray &hashHex, const QByteArray &signatureBase64);

private:
    std::shared_ptr<const SigningKey> key();

    KeyFolder m_folder;
    mutable QMutex m_mutex;
    std::shared_ptr<const SigningKey> m_key;
    QString m_hostId;
};
