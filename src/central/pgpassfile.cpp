// SPDX-License-Identifier: GPL-3.0-or-later
#include "central/pgpassfile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <sys/stat.h>

namespace {

// The first four fields of a line, still escaped, as one key.
QString entryKey(const QString &line)
{
    int fields = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        // A backslash takes the next character with it, so an escaped colon does not count as a
        // separator: a\:b:5432:db:me:pw gives a\:b:5432:db:me.
        if (line.at(i) == QLatin1Char('\\')) {
            ++i;
        } else if (line.at(i) == QLatin1Char(':') && ++fields == 4) {
            return line.left(i);
        }
    }
    // A blank line or one with fewer than four separators gives an empty key, which never equals a
    // key from keyOf, as that holds at least three colons.
    return QString();
}

// The fields are escaped as in the file, so the result compares directly with entryKey.
QString keyOf(const QString &host, int port, const QString &database, const QString &user)
{
    return QStringList{PgPassFile::escaped(host), QString::number(port), PgPassFile::escaped(database),
                       PgPassFile::escaped(user)}
        .join(QLatin1Char(':'));
}

}   // namespace

QString PgPassFile::path()
{
    const QString env = qEnvironmentVariable("PGPASSFILE");
    return env.isEmpty() ? QDir::homePath() + QStringLiteral("/.pgpass") : env;
}

// Backslashes go first, or those added before colons would be doubled in turn.
QString PgPassFile::escaped(const QString &field)
{
    QString out = field;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char(':'), QLatin1String("\\:"));
    return out;
}

bool PgPassFile::hasEntry(const QString &host, int port, const QString &database, const QString &user)
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString key = keyOf(host, port, database, user);
    while (!file.atEnd())
        if (entryKey(QString::fromUtf8(file.readLine()).trimmed()) == key)
            return true;
    return false;
}

bool PgPassFile::store(const QString &host, int port, const QString &database, const QString &user,
                       const QString &password, QString *error)
{
    // Each entry is one line, so a line break would cut the password short and start a bogus
    // entry.
    if (password.contains(QLatin1Char('\n')) || password.contains(QLatin1Char('\r'))) {
        *error = QStringLiteral("a password cannot hold a line break");
        return false;
    }
    const QString file = path();
    const QString key = keyOf(host, port, database, user);
    QStringList lines;
    {
        QFile in(file);
        // A missing file is fine and starts an empty list, but one that exists and cannot be read
        // stops here, since going on would replace it without its other entries.
        if (in.exists() && !in.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("%1 cannot be read: %2").arg(file, in.errorString());
            return false;
        }
        while (in.isOpen() && !in.atEnd()) {
            QString line = QString::fromUtf8(in.readLine());
            // Only line endings are cut: a space at the end may belong to a password.
            while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            // Each earlier entry for this key is dropped, so the new one replaces it; all other
            // lines keep their order.
            if (entryKey(line) != key)
                lines << line;
        }
    }
    lines << key + QLatin1Char(':') + escaped(password);

    // QSaveFile writes to a temporary file and puts it in place on commit, so a failure before
    // that leaves the old passwords intact.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("%1 cannot be written: %2").arg(file, out.errorString());
        return false;
    }
    // Owner only, before a single byte is written.
    if (::fchmod(out.handle(), S_IRUSR | S_IWUSR) != 0) {
        // libpq ignores a password file that group or others can access, so the store fails if the
        // mode cannot be set.
        out.cancelWriting();
        *error = QStringLiteral("%1: its permissions cannot be set").arg(file);
        return false;
    }
    out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    // commit also reports a failed write, which is why the result of write is not tested.
    if (!out.commit()) {
        *error = QStringLiteral("%1 cannot be written: %2").arg(file, out.errorString());
        return false;
    }
    return true;
}
