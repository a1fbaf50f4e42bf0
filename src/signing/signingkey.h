// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

// An Ed25519 public key with the name it signs under, in the verifier-key text form of signed
// notes (as transparency logs publish theirs):
//
//   <name>+<key id: 8 hex digits>+<base64 of the byte 0x01 and the 32-byte public key>
//
// The key id is the first 4 bytes (big-endian) of SHA-256(name, "\n", 0x01, public key); it tells
// which key made a signature, the signature itself is checked against the whole key.
class VerifierKey
{
public:
    static constexpr int PublicKeyBytes = 32;
    static constexpr int SignatureBytes = 64;

    VerifierKey() = default;
    static VerifierKey fromPublicKey(const QString &name, const QByteArray &publicKey);
    // nullopt with *error set when the text is not a verifier key or its key id does not match.
    static std::optional<VerifierKey> parse(const QString &text, QString *error = nullptr);

    bool isNull() const { return m_publicKey.isEmpty(); }
    QString name() const { return m_name; }
    QByteArray publicKey() const { return m_publicKey; }
    quint32 keyId() const { return m_keyId; }
    QString keyIdHex() const;
    QString text() const;

    // The 64-byte detached signature of the message by this key.
    bool verify(const QByteArray &message, const QByteArray &signature) const;

    static quint32 keyIdOf(const QString &name, const QByteArray &publicKey);
    // A key name: not empty, no white space, no "+".
    static bool validName(const QString &name);

    friend bool operator==(const VerifierKey &a, const VerifierKey &b)
    {
        return a.m_name == b.m_name && a.m_publicKey == b.m_publicKey;
    }

private:
    QString m_name;
    QByteArray m_publicKey;
    quint32 m_keyId = 0;
};

// An Ed25519 key pair. The secret half is held in memory that libsodium guards (locked against
// swapping, with guard pages) and is wiped when the key goes.
class SigningKey
{
public:
    ~SigningKey();
    SigningKey(const SigningKey &) = delete;
    SigningKey &operator=(const SigningKey &) = delete;

    // A new random key pair. Throws OperationError when no secure memory can be had.
    static std::unique_ptr<SigningKey> generate(const QString &name);
    // From the text privateText() gives; nullptr with *error set when it is not one.
    static std::unique_ptr<SigningKey> fromPrivateText(const QByteArray &text, QString *error);

    // "PRIVATE+KEY+<name>+<key id>+<base64 of 0x01 and the 32-byte seed>": the secret. The caller
    // wipes the bytes it was given once they are written (wipe()).
    QByteArray privateText() const;
    const VerifierKey &verifier() const { return m_verifier; }
    // The 64-byte detached Ed25519 signature of the message.
    QByteArray sign(const QByteArray &message) const;

    // Overwrites the bytes (a secret that was held in a QByteArray).
    static void wipe(QByteArray &bytes);

private:
    SigningKey();
    struct Secret;
    std::unique_ptr<Secret> m_secret;
    VerifierKey m_verifier;
};
