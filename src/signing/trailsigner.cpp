// SPDX-License-Identifier: GPL-3.0-or-later
#include "signing/trailsigner.h"

#include "signing/checkpoint.h"

#include <QMutexLocker>

// Signs audit rows and trail checkpoints with one key, cached after its first load. Signing and
// verifying both build their bytes through rowMessage(), so a change there invalidates signatures
// already stored. One mutex guards the key and the host id, but it is not held while signing.
TrailSigner::TrailSigner(const QString &keyFolder) : m_folder(keyFolder) {}

TrailSigner::TrailSigner(std::shared_ptr<const SigningKey> key) : m_folder(QString()), m_key(std::move(key)) {}

void TrailSigner::setHostId(const QString &hostId)
{
    QMutexLocker lock(&m_mutex);
    m_hostId = hostId;
}

QString TrailSigner::hostId() const
{
    QMutexLocker lock(&m_mutex);
    return m_hostId;
}

std::shared_ptr<const SigningKey> TrailSigner::key()
{
    QMutexLocker lock(&m_mutex);
    // Loading under the lock keeps two first callers from both running loadOrCreate().
    if (!m_key)
        m_key = m_folder.loadOrCreate();
    return m_key;
}

QByteArray TrailSigner::rowMessage(const QByteArray &hashHex)
{
    return QByteArrayLiteral("kestrun-terminal audit row\n") + hashHex + '\n';
}

bool TrailSigner::rowSignatureValid(const VerifierKey &key, const QByteArray &hashHex,
                                    const QByteArray &signatureBase64)
{
    // Malformed base64 ends in false here; the default decoding would skip the bad characters.
    const auto raw = QByteArray::fromBase64Encoding(signatureBase64, QByteArray::AbortOnBase64DecodingErrors);
    return raw && key.verify(rowMessage(hashHex), *raw);
}

TrailSigner::RowSignature TrailSigner::signRow(const QByteArray &hashHex)
{
    const auto k = key();
    return {k->verifier().keyIdHex(), k->sign(rowMessage(hashHex)).toBase64()};
}

QByteArray TrailSigner::checkpoint(qint64 size, const QByteArray &headHashHex)
{
    // key() and hostId() each take the non-recursive mutex, so call neither with it held.
    const auto k = key();
    return Checkpoint::make(Checkpoint::originFor(hostId()), size, headHashHex, *k).text();
}

VerifierKey TrailSigner::publicKey()
{
    return key()->verifier();
}
