// SPDX-License-Identifier: GPL-3.0-or-later
#include "signing/signingkey.h"

#include "common/errors.h"

#include <QCryptographicHash>
#include <QStringList>
#include <QtEndian>
#include <sodium.h>

namespace {

// The signature-type byte of an Ed25519 key in signed notes.
constexpr char Ed25519Type = 0x01;
// Holds two "+" of its own, so fromPrivateText() has to cut it off before it looks for the ones
// that separate name, key id and key.
const QByteArray PrivatePrefix = QByteArrayLiteral("PRIVATE+KEY+");

void ensureSodium()
{
    // Thread-safe, and cheap after the first call.
    if (sodium_init() < 0)
        throw OperationError(QStringLiteral("the cryptography library (libsodium) cannot be started"));
}

bool strictBase64(const QByteArray &text, QByteArray *out)
{
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    // Encoding the result again accepts just one spelling per key. "QR==" and "QQ==" both stand
    // for the byte "A", but the bytes encode to "QQ==", so the first is refused. *out is left
    // alone on failure.
    if (!decoded || decoded.decoded.toBase64() != text)
        return false;
    *out = *decoded;
    return true;
}

}   // namespace

// ---- VerifierKey ----

quint32 VerifierKey::keyIdOf(const QString &name, const QByteArray &publicKey)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(name.toUtf8());
    h.addData(QByteArrayView("\n"));
    const char type = Ed25519Type;
    h.addData(QByteArrayView(&type, 1));
    h.addData(publicKey);
    // The digest's first four bytes, most significant first: 0a 1b 2c 3d gives 0x0a1b2c3d, which
    // keyIdHex() prints in the same order. The name is hashed too, so one key under two names has
    // two ids.
    return qFromBigEndian<quint32>(h.result().constData());
}

bool VerifierKey::validName(const QString &name)
{
    // "+" separates the parts of a key's text, and a space ends the name on a checkpoint's
    // signature line, so a name holding either could not be read back.
    if (name.isEmpty() || name.contains(QLatin1Char('+')))
        return false;
    for (const QChar c : name)
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    return true;
}

// Checks neither the name nor the key's length; parse() does so before calling, and verify()
// refuses a key of the wrong size.
VerifierKey VerifierKey::fromPublicKey(const QString &name, const QByteArray &publicKey)
{
    VerifierKey k;
    k.m_name = name;
    k.m_publicKey = publicKey;
    k.m_keyId = keyIdOf(name, publicKey);
    return k;
}

std::optional<VerifierKey> VerifierKey::parse(const QString &text, QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<VerifierKey> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // The name and the key id end at the first two "+"; base64 may hold more.
    const QString t = text.trimmed();
    const qsizetype first = t.indexOf(QLatin1Char('+'));
    const qsizetype second = first < 0 ? -1 : t.indexOf(QLatin1Char('+'), first + 1);
    // "host+0a1b2c3d+Ab+c" gives "host", "0a1b2c3d" and "Ab+c"; splitting at every "+" would break
    // the key apart.
    const QStringList parts = second < 0
        ? QStringList{t}
        : QStringList{t.left(first), t.mid(first + 1, second - first - 1), t.mid(second + 1)};
    if (parts.size() != 3)
        return fail(QStringLiteral("not a public key (expected name+keyid+key)"));
    if (!validName(parts[0]))
        return fail(QStringLiteral("the key's name \"%1\" is not valid").arg(parts[0]));
    bool ok = false;
    const quint32 id = parts[1].toUInt(&ok, 16);
    // toUInt() also takes shorter numbers such as "1f", so the length is checked as well.
    if (!ok || parts[1].size() != 8)
        return fail(QStringLiteral("the key id \"%1\" is not 8 hex digits").arg(parts[1]));
    QByteArray raw;
    // The size is checked before raw[0] is read: 33 bytes, the type byte and then the key.
    if (!strictBase64(parts[2].toLatin1(), &raw) || raw.size() != 1 + PublicKeyBytes || raw[0] != Ed25519Type)
        return fail(QStringLiteral("the key is not an Ed25519 public key in base64"));
    VerifierKey k = fromPublicKey(parts[0], raw.mid(1));
    // The id was computed afresh from name and key, so a slip in any of the three parts shows
    // here.
    if (k.m_keyId != id)
        return fail(QStringLiteral("the key id %1 does not belong to this name and key").arg(parts[1]));
    return k;
}

QString VerifierKey::keyIdHex() const
{
    return QStringLiteral("%1").arg(m_keyId, 8, 16, QLatin1Char('0'));
}

QString VerifierKey::text() const
{
    QByteArray raw(1, Ed25519Type);
    raw += m_publicKey;
    return m_name + QLatin1Char('+') + keyIdHex() + QLatin1Char('+') + QString::fromLatin1(raw.toBase64());
}

bool VerifierKey::verify(const QByteArray &message, const QByteArray &signature) const
{
    // libsodium gets bare pointers and reads fixed lengths from them, so shorter arrays would be
    // read past their end. A default-constructed key, being empty, verifies nothing.
    if (signature.size() != SignatureBytes || m_publicKey.size() != PublicKeyBytes)
        return false;
    ensureSodium();
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                       reinterpret_cast<const unsigned char *>(message.constData()),
                                       static_cast<unsigned long long>(message.size()),
                                       reinterpret_cast<const unsigned char *>(m_publicKey.constData()))
        == 0;
}

// ---- SigningKey ----

struct SigningKey::Secret
{
    unsigned char *sk = nullptr;   // libsodium's secret key: the seed, then the public key

    Secret()
    {
        // sodium_malloc() needs the library initialised. Each SigningKey owns a Secret, so the
        // other members can call libsodium without doing this again.
        ensureSodium();
        sk = static_cast<unsigned char *>(sodium_malloc(crypto_sign_SECRETKEYBYTES));
        if (!sk)
            throw OperationError(QStringLiteral("no secure memory for the signing key"));
    }
    ~Secret() { sodium_free(sk); }   // wipes it
};

SigningKey::SigningKey() : m_secret(std::make_unique<Secret>()) {}

// Defaulted here and not in the header, because unique_ptr can delete a Secret only where that
// type is complete.
SigningKey::~SigningKey() = default;

void SigningKey::wipe(QByteArray &bytes)
{
    // sodium_memzero() is not optimised away as a plain memset() may be. data() detaches from
    // bytes shared with another QByteArray and then just the new copy is overwritten, so the
    // caller should hold the only one.
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

std::unique_ptr<SigningKey> SigningKey::generate(const QString &name)
{
    // The constructor is private, out of make_unique's reach.
    std::unique_ptr<SigningKey> key(new SigningKey);
    QByteArray pk(crypto_sign_PUBLICKEYBYTES, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(pk.data()), key->m_secret->sk);
    key->m_verifier = VerifierKey::fromPublicKey(name, pk);
    return key;
}

std::unique_ptr<SigningKey> SigningKey::fromPrivateText(const QByteArray &text, QString *error)
{
    auto fail = [&](const QString &why) -> std::unique_ptr<SigningKey> {
        if (error)
            *error = why;
        return nullptr;
    };
    const QByteArray t = text.trimmed();
    if (!t.startsWith(PrivatePrefix))
        return fail(QStringLiteral("not a private key"));
    const QByteArray rest = t.mid(PrivatePrefix.size());
    const qsizetype first = rest.indexOf('+');
    const qsizetype second = first < 0 ? -1 : rest.indexOf('+', first + 1);
    if (second < 0)
        return fail(QStringLiteral("not a private key (expected name+keyid+key)"));
    const QList<QByteArray> parts{rest.left(first), rest.mid(first + 1, second - first - 1), rest.mid(second + 1)};
    const QString name = QString::fromUtf8(parts[0]);
    if (!VerifierKey::validName(name))
        return fail(QStringLiteral("the key's name is not valid"));
    QByteArray raw;
    if (!strictBase64(parts[2], &raw) || raw.size() != 1 + crypto_sign_SEEDBYTES || raw[0] != Ed25519Type) {
        SigningKey::wipe(raw);
        return fail(QStringLiteral("the key is not an Ed25519 private key in base64"));
    }
    std::unique_ptr<SigningKey> key(new SigningKey);
    QByteArray pk(crypto_sign_PUBLICKEYBYTES, '\0');
    // The text holds the seed alone; the public key is derived from it, so the two halves cannot
    // disagree. The "+ 1" skips the type byte.
    crypto_sign_seed_keypair(reinterpret_cast<unsigned char *>(pk.data()), key->m_secret->sk,
                             reinterpret_cast<const unsigned char *>(raw.constData()) + 1);
    SigningKey::wipe(raw);
    key->m_verifier = VerifierKey::fromPublicKey(name, pk);
    bool ok = false;
    // The id depends on the name and the derived public key, so a changed name or seed is caught
    // here. On failure the new key is destroyed, and its Secret wipes the seed.
    if (parts[1].toUInt(&ok, 16) != key->m_verifier.keyId() || !ok || parts[1].size() != 8)
        return fail(QStringLiteral("the key id %1 does not belong to this key").arg(QString::fromLatin1(parts[1])));
    return key;
}

QByteArray SigningKey::privateText() const
{
    QByteArray raw(1 + crypto_sign_SEEDBYTES, '\0');
    raw[0] = Ed25519Type;
    // libsodium's secret key is the seed followed by the public key; the seed is enough to rebuild
    // both, so it is all that is written.
    crypto_sign_ed25519_sk_to_seed(reinterpret_cast<unsigned char *>(raw.data()) + 1, m_secret->sk);
    QByteArray encoded = raw.toBase64();
    wipe(raw);
    QByteArray text;
    // Reserved in one go so that appending does not move the text and leave a copy of the secret
    // behind. The 80 bytes hold the name, two separators and the 8-digit id, so a name of up to 70
    // bytes fits.
    text.reserve(PrivatePrefix.size() + 80 + encoded.size());
    text.append(PrivatePrefix).append(m_verifier.name().toUtf8()).append('+');
    text.append(m_verifier.keyIdHex().toLatin1()).append('+').append(encoded);
    wipe(encoded);
    return text;
}

// Ed25519 signatures are deterministic: the same key and message give the same 64 bytes. The
// length pointer is null because that size is fixed.
QByteArray SigningKey::sign(const QByteArray &message) const
{
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(message.constData()),
                         static_cast<unsigned long long>(message.size()), m_secret->sk);
    return signature;
}
