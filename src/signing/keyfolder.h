// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "signing/signingkey.h"

#include <QList>
#include <QString>
#include <memory>

// Where this host keeps the key that signs its results audit trail: the user's data folder of the
// program (~/.local/share/Kestrun Terminal, the folder --from-menu works in), never the settings
// file or the election database, so that whoever can write the database still cannot sign.
//
//   audit-signing.key         the secret key, mode 0600 (a folder made here gets 0700)
//   audit-signing.pub         its public key (verifier-key text), the one to enrol
//   audit-signing-<id>.pub    a key used before whose secret is gone: the rows it signed stay
//                             checkable with it
//
// A key is made once, at the first use; two programs making it at the same moment end with the
// same key (the file is linked into place, never overwritten). A secret key file that other users
// may read is refused: anyone who copied it could sign rows as this host.
class KeyFolder
{
public:
    explicit KeyFolder(const QString &path = defaultPath());

    // The data folder of Kestrun Terminal, whichever program asks (the tools have other names).
    static QString defaultPath();
    static QString secretFileName() { return QStringLiteral("audit-signing.key"); }
    static QString publicFileName() { return QStringLiteral("audit-signing.pub"); }
    // The name a new key signs under: "kestrun-" and this machine's name.
    static QString defaultKeyName();

    QString path() const { return m_path; }
    QString secretPath() const;
    bool hasKey() const;

    // The key; made (with its public key file) when there is none. Throws OperationError naming
    // the file and what is wrong.
    std::unique_ptr<SigningKey> loadOrCreate() const;
    // The key there is; throws OperationError when there is none or it cannot be used.
    std::unique_ptr<SigningKey> load() const;
    // The public keys kept here: the current one first, then those used before.
    QList<VerifierKey> publicKeys() const;

private:
    std::unique_ptr<SigningKey> create() const;
    void retireLostPublicKey() const;
    void writePublicKey(const SigningKey &key, bool onlyWhenMissing) const;

    QString m_path;
};
