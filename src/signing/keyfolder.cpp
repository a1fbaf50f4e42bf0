// SPDX-License-Identifier: GPL-3.0-or-later
#include "signing/keyfolder.h"

#include "common/errors.h"
#include "signing/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps the signing key of a folder on disk: reads it, makes it when it is missing, and lists the
// public keys found beside it. loadOrCreate() goes to load() when the secret file exists and
// otherwise to create(), which sets a lost key's public file aside, writes the new secret under a
// temporary name, links it into place and then writes its public file. The secret file is what
// counts; the public file is derived from it, and failing to write it is not an error. The
// programs sharing a folder coordinate through the file system alone, with link() deciding whose
// key stays.
QString label(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// write() may take fewer bytes than asked, so the loop goes on from where it stopped. An
// interrupted call is repeated; a result of 0 counts as failure, or the loop might not end.
bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

}   // namespace

KeyFolder::KeyFolder(const QString &path) : m_path(path) {}

QString KeyFolder::defaultPath()
{
    // The program's own AppDataLocation is "<data>/Kestrun Terminal" (it has no organisation
    // name); the tools name it the same way so that they find the same key.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Kestrun Terminal");
}

// The result has to pass VerifierKey::validName(), so characters outside ASCII letters, digits,
// ".", "-" and "_" become "-": "lab pc+2" gives "kestrun-lab-pc-2".
QString KeyFolder::defaultKeyName()
{
    QString host;
    for (const QChar c : QSysInfo::machineHostName()) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_');
        host += plain ? c : QLatin1Char('-');
    }
    return host.isEmpty() ? QStringLiteral("kestrun-host") : QStringLiteral("kestrun-") + host;
}

QString KeyFolder::secretPath() const
{
    return QDir(m_path).filePath(secretFileName());
}

bool KeyFolder::hasKey() const
{
    return QFileInfo::exists(secretPath());
}

std::unique_ptr<SigningKey> KeyFolder::load() const
{
    const QString path = secretPath();
    // A symbolic link in place of the key file makes open() fail. The checks below use the
    // descriptor, not the path, so they hold for the very file that is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        throw OperationError(
            QStringLiteral("the signing key %1 cannot be read: %2").arg(label(path), systemError(errno)));
    struct stat st
    {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw OperationError(QStringLiteral("the signing key %1 is not a plain file").arg(label(path)));
    }
    // Any permission bit for group or others refuses the key: 0640 & 077 leaves 040, while 0600
    // leaves 0.
    if ((st.st_mode & 077) != 0) {
        ::close(fd);
        throw OperationError(
            QStringLiteral("the signing key %1 can be read by other users (mode %2): whoever copied "
                           "it could sign results as this host. Make it readable by its owner alone "
                           "(chmod 600), or remove it to make a new key and enrol that one")
                .arg(label(path), QStringLiteral("%1").arg(st.st_mode & 0777, 4, 8, QLatin1Char('0'))));
    }
    // One buffer of fixed size, so that reading never reallocates and leaves a copy of the secret
    // behind. A key text takes 66 bytes besides its name and a line feed, which leaves 445 for the
    // name.
    QByteArray text(512, '\0');
    qsizetype got = 0;
    for (;;) {
        const ssize_t n = ::read(fd, text.data() + got, size_t(text.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
        if (got == text.size())
            break;
    }
    ::close(fd);
    text.truncate(got);
    QString why;
    std::unique_ptr<SigningKey> key = SigningKey::fromPrivateText(text, &why);
    // Wiped before the result is looked at, so the refusal below leaves no secret in this buffer
    // either.
    SigningKey::wipe(text);
    if (!key)
        throw OperationError(QStringLiteral("the signing key %1 cannot be used: %2").arg(label(path), why));
    return key;
}

// An existing key that load() refuses makes this throw; it is not replaced by a new one, which
// would sign under another identity.
std::unique_ptr<SigningKey> KeyFolder::loadOrCreate() const
{
    if (hasKey())
        return load();
    return create();
}

// A public key file without its secret names a key that was lost: kept under its key id, so the
// rows it signed can still be checked.
void KeyFolder::retireLostPublicKey() const
{
    if (hasKey())
        return;   // another program has just made the key this file names
    QFile pub(QDir(m_path).filePath(publicFileName()));
    if (!pub.open(QIODevice::ReadOnly))
        return;
    const auto key = VerifierKey::parse(QString::fromUtf8(pub.readAll()));
    pub.close();
    if (!key)
        return;
    // A key with the id 0a1b2c3d goes to audit-signing-0a1b2c3d.pub, a name the pattern in
    // publicKeys() finds.
    const QString retired = QDir(m_path).filePath(QStringLiteral("audit-signing-%1.pub").arg(key->keyIdHex()));
    if (!QFileInfo::exists(retired))
        QFile::rename(pub.fileName(), retired);
}

std::unique_ptr<SigningKey> KeyFolder::create() const
{
    QDir dir(m_path);
    if (!dir.exists()) {
        if (!QDir().mkpath(m_path))
            throw OperationError(QStringLiteral("the folder %1 for the signing key cannot be made").arg(label(m_path)));
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Must come before writePublicKey() below, which overwrites the public file and with it the
    // lost key's only trace here.
    retireLostPublicKey();

    std::unique_ptr<SigningKey> key = SigningKey::generate(defaultKeyName());
    // Written under a name of its own with mode 0600 from the start, then linked into place: a
    // reader never sees half a key, and a key another program made meanwhile is never replaced.
    const QString temp = dir.filePath(QStringLiteral(".audit-signing.key.%1.%2.tmp")
                                          .arg(::getpid())
                                          .arg(QRandomGenerator::global()->generate64(), 0, 16));
    const QByteArray tempName = QFile::encodeName(temp);
    ::unlink(tempName.constData());
    const int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw OperationError(
            QStringLiteral("the signing key cannot be written in %1: %2").arg(label(m_path), systemError(errno)));
    QByteArray text = key->privateText() + '\n';
    // The bytes are forced to disk before the link is made, so that a crash cannot leave the final
    // name on an empty or partial key.
    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    // Saved at once, because the calls that follow may change errno before the message is built.
    const int writeError = errno;
    SigningKey::wipe(text);
    ::close(fd);
    if (!written) {
        ::unlink(tempName.constData());
        throw OperationError(
            QStringLiteral("the signing key cannot be written in %1: %2").arg(label(m_path), systemError(writeError)));
    }
    // link() fails with EEXIST when the name is taken, where rename() would replace the other
    // program's key. It needs both names on one file system, hence the temporary file in the same
    // folder.
    const int linked = ::link(tempName.constData(), QFile::encodeName(secretPath()).constData());
    const int linkError = errno;
    ::unlink(tempName.constData());
    if (linked != 0) {
        if (linkError == EEXIST) {
            // Another program made it first: that one is the key.
            std::unique_ptr<SigningKey> theirs = load();
            // The other program may have written its public file already; it is added here just in
            // case that has not happened yet.
            writePublicKey(*theirs, /*onlyWhenMissing=*/true);
            return theirs;
        }
        throw OperationError(
            QStringLiteral("the signing key cannot be put in %1: %2").arg(label(m_path), systemError(linkError)));
    }
    // The new name is an entry of the folder, so the folder is synced too. A failure is ignored,
    // as the key itself is already in place.
    if (const int dirFd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }

    // Last, so that the public file does not name a key whose secret failed to reach its place.
    writePublicKey(*key, false);
    qCInfo(lcSigning) << "a new signing key was made in" << m_path;
    return key;
}

void KeyFolder::writePublicKey(const SigningKey &key, bool onlyWhenMissing) const
{
    const QString path = QDir(m_path).filePath(publicFileName());
    if (onlyWhenMissing && QFileInfo::exists(path))
        return;
    // QSaveFile writes to a temporary file and renames it in commit(), so readers see the old or
    // the new text, not a part. Failures pass silently, since publicKeys() can take the current
    // key from the secret.
    QSaveFile pub(path);
    if (pub.open(QIODevice::WriteOnly)) {
        pub.write(key.verifier().text().toUtf8() + '\n');
        pub.commit();
    }
}

QList<VerifierKey> KeyFolder::publicKeys() const
{
    QList<VerifierKey> keys;
    // The current key from its secret when that is there (its public file may be missing).
    if (hasKey()) {
        // A secret that load() refuses must not hide the public files, which are still needed to
        // check older rows.
        try {
            keys << load()->verifier();
        } catch (const OperationError &) {
        }
    }
    QDir dir(m_path);
    QStringList files{publicFileName()};
    const QStringList retired =
        dir.entryList({QStringLiteral("audit-signing-*.pub")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    files << retired;
    for (const QString &name : files) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // The current key usually turns up twice, from its secret and from its public file;
        // contains() compares name and key and lists it once.
        if (const auto key = VerifierKey::parse(QString::fromUtf8(f.readAll())); key && !keys.contains(*key))
            keys << *key;
    }
    return keys;
}
