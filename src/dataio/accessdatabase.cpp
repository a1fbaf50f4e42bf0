// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/accessdatabase.h"

#include "common/errors.h"
#include "dataio/logging.h"
#include "dataio/accessprotocol.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>

#include <csignal>

namespace {

// Reads Access databases through a separate reader program, so that a crash or runaway memory use
// on a damaged file hits that process and not this one. The program sends tagged QDataStream
// messages on its standard output, and AccessTable::Reader turns them into values and its failures
// into OperationError. Opening an AccessDatabase runs the program once for the format and the
// table names; openTable() starts a further run for each table, whose AccessTable takes the column
// header at once and then one row per call of next(). The limits are shared by the whole process
// and copied when a run starts.
QString label(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Guards currentLimits; limits() hands out a copy, so no caller holds a reference to the shared
// value.
QMutex limitsLock;
AccessDatabase::Limits currentLimits;

}   // namespace

// One run of the reader: the process, its messages as they arrive, and what its end means.
class AccessTable::Reader
{
public:
    // An empty table name asks for the catalogue. The limits are copied here, so a later
    // setLimits() does not change a run under way. The processor time is passed in because the
    // catalogue and a table have separate allowances.
    Reader(const QString &path, const QString &table, int cpuSeconds) : m_path(path)
    {
        const AccessDatabase::Limits limits = AccessDatabase::limits();
        m_silenceMs = limits.silenceMs;
        m_memoryMb = limits.memoryMb;
        m_what = table.isEmpty() ? QStringLiteral("its list of tables") : QStringLiteral("table ") + table;
        QStringList args{QStringLiteral("--memory-mb"),
                         QString::number(limits.memoryMb),
                         QStringLiteral("--cpu-seconds"),
                         QString::number(cpuSeconds),
                         QStringLiteral("--"),
                         path};
        if (!table.isEmpty())
            args << table;
        // libmdb's diagnostics on damaged files are of no use to the operator; an unread pipe
        // could also fill up and stall the reader.
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.setProgram(AccessDatabase::readerProgram());
        m_process.setArguments(args);
        m_process.start(QIODevice::ReadOnly);
        if (!m_process.waitForStarted(10000))
            throw OperationError(QStringLiteral("%1: the Access reader %2 cannot be started: %3")
                                     .arg(label(path), label(m_process.program()), m_process.errorString()));
        m_in.setDevice(&m_process);
        // Must be the version the reader program writes with, or the fields would be decoded
        // wrongly.
        m_in.setVersion(AccessProtocol::StreamVersion);
    }

    // Reached with the process still running when, for example, a table is dropped before its last
    // row. It is killed, then waited for up to 5 s so that it is gone before the QProcess is
    // destroyed.
    ~Reader()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // The next message: its tag, with its fields read by `read`. Throws OperationError when the
    // reader sends an error, stops, or says nothing for too long.
    template <class ReadFields> quint8 next(ReadFields read)
    {
        // Started anew on each call, so it limits the wait for one message and not for the whole
        // table. Bytes of an unfinished message do not extend it.
        QDeadlineTimer silence(m_silenceMs);
        for (;;) {
            // An incomplete message is rolled back and read again from its tag once more data has
            // come. `read` may therefore run several times for one message, so it must only assign
            // its targets, not append or count.
            m_in.startTransaction();
            quint8 tag = 0;
            m_in >> tag;
            QString error;
            if (tag == AccessProtocol::Error)
                m_in >> error;
            else
                read(tag, m_in);
            if (m_in.commitTransaction()) {
                if (tag == AccessProtocol::Error)
                    throw OperationError(QStringLiteral("%1: %2 (damaged or truncated?)").arg(label(m_path), error));
                return tag;
            }
            // Set by the stream itself or by a `read` that does not expect the tag. QDataStream
            // keeps the first error status, so a tag that has not arrived yet stays "past the end"
            // and is not taken for corrupt data.
            if (m_in.status() == QDataStream::ReadCorruptData) {
                m_process.kill();
                m_process.waitForFinished(5000);
                throw OperationError(QStringLiteral("%1: the Access reader sent an answer that cannot be read while "
                                                    "reading %2")
                                         .arg(label(m_path), m_what));
            }
            // Not a whole message yet.
            if (m_process.state() == QProcess::NotRunning) {
                if (m_process.bytesAvailable() > 0)
                    continue;
                throw OperationError(stoppedText());
            }
            if (silence.hasExpired()) {
                m_process.kill();
                m_process.waitForFinished(5000);
                throw OperationError(
                    QStringLiteral("%1: damaged Access file: reading %2 did not finish within %3 s and was stopped")
                        .arg(label(m_path), m_what, QString::number(m_silenceMs / 1000)));
            }
            // Waits in steps of at most 250 ms, so that the end of the process and the deadline
            // are looked at regularly; with 100 ms left it waits only 100.
            m_process.waitForReadyRead(int(qMin<qint64>(silence.remainingTime(), 250)));
        }
    }

    // For use after the last expected message: gives the process up to 5 s to exit by itself, so
    // that the destructor need not kill it. The exit code is not looked at.
    void finish() { m_process.waitForFinished(5000); }

private:
    QString stoppedText() const
    {
        if (m_process.error() == QProcess::FailedToStart)
            return QStringLiteral("%1: the Access reader cannot be started: %2")
                .arg(label(m_path), m_process.errorString());
        // Killed by its processor-time limit, or failed when its memory ran out (libmdb aborts
        // when an allocation fails) or at data it cannot make sense of.
        if (m_process.exitStatus() == QProcess::CrashExit && m_process.exitCode() == SIGXCPU)
            return QStringLiteral("%1: damaged Access file: reading %2 took too long and was stopped")
                .arg(label(m_path), m_what);
        // On Unix, exitCode() holds the signal number after a crash. The kernel sends SIGXCPU at
        // the soft processor-time limit and SIGKILL at the hard one, hence the same text for both.
        if (m_process.exitStatus() == QProcess::CrashExit && m_process.exitCode() == SIGKILL)
            return QStringLiteral("%1: damaged Access file: reading %2 took too long and was stopped")
                .arg(label(m_path), m_what);
        return QStringLiteral("%1: damaged Access file: reading %2 needed more than %3 MB of memory or met data "
                              "it cannot read, and was stopped")
            .arg(label(m_path), m_what, QString::number(m_memoryMb));
    }

    QString m_path;
    // The part of the file being read, worded to fit into the error messages.
    QString m_what;
    int m_silenceMs = 0;
    int m_memoryMb = 0;
    QProcess m_process;
    // Declared after m_process, which is its device, so it is destroyed first.
    QDataStream m_in;
};

AccessDatabase::Limits AccessDatabase::limits()
{
    QMutexLocker lock(&limitsLock);
    return currentLimits;
}

void AccessDatabase::setLimits(const Limits &limits)
{
    QMutexLocker lock(&limitsLock);
    currentLimits = limits;
}

// Tries the installed place relative to the running program, then the configured one. The build
// tree path is returned unchecked; if it does not exist either, the Reader constructor reports
// that the program cannot be started.
QString AccessDatabase::readerProgram()
{
    static const QString name = QStringLiteral("kt-access-reader");
    // Installed: <prefix>/libexec/kestrun-terminal/ beside <prefix>/bin of the running program.
    if (QCoreApplication::instance()) {
        const QString installed = QDir(QCoreApplication::applicationDirPath())
                                      .absoluteFilePath(QStringLiteral("../libexec/kestrun-terminal/") + name);
        if (QFileInfo(installed).isExecutable())
            return QDir::cleanPath(installed);
    }
    const QString configured = QStringLiteral(KT_ACCESS_READER_INSTALLED);
    if (QFileInfo(configured).isExecutable())
        return configured;
    // Run from the build tree (the tests, scripts/run.sh).
    return QStringLiteral(KT_ACCESS_READER_BUILT);
}

// Compares the 15 characters from offset 4 with the two signatures. A file too short to hold them
// gives a shorter piece and so false, as does one that cannot be opened.
bool AccessDatabase::looksLikeAccess(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(32);
    return head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB";
}

AccessDatabase::AccessDatabase(const QString &path) : m_path(path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw OperationError(QStringLiteral("%1: the file does not exist").arg(label(path)));
    if (!info.isFile())
        throw OperationError(QStringLiteral("%1: is not a file").arg(label(path)));
    if (info.size() == 0)
        throw OperationError(QStringLiteral("%1: the file is empty (0 bytes)").arg(label(path)));
    if (!looksLikeAccess(path))
        throw OperationError(QStringLiteral("%1: is not an Access database").arg(label(path)));

    // Only needed for this one message; m_format and m_tables are kept, and the process does not
    // outlive the constructor.
    AccessTable::Reader reader(path, QString(), limits().catalogueSeconds);
    reader.next([this](quint8 tag, QDataStream &in) {
        if (tag == AccessProtocol::Database)
            in >> m_format >> m_tables;
        else
            in.setStatus(QDataStream::ReadCorruptData);
    });
    reader.finish();
    qCDebug(lcDataIo) << "Access database" << path << "holds the tables" << m_tables;
}

AccessDatabase::~AccessDatabase() = default;

QStringList AccessDatabase::tableNames() const
{
    return m_tables;
}

// The name must match an entry of tableNames() exactly, letter case included. Each table has its
// own process, so several can be open at once.
std::unique_ptr<AccessTable> AccessDatabase::openTable(const QString &name) const
{
    if (!m_tables.contains(name))
        throw OperationError(QStringLiteral("%1: has no table %2").arg(label(m_path), name));
    auto reader = std::make_unique<AccessTable::Reader>(m_path, name, limits().tableCpuSeconds);
    return std::unique_ptr<AccessTable>(new AccessTable(m_path, name, std::move(reader)));
}

AccessTable::AccessTable(QString path, QString name, std::unique_ptr<Reader> reader)
    : m_path(std::move(path)), m_name(std::move(name)), m_reader(std::move(reader))
{
    QStringList names, types;
    // The header has to be the first message. It is taken here so that the columns are known
    // before the first row is asked for.
    m_reader->next([&](quint8 tag, QDataStream &in) {
        if (tag == AccessProtocol::Table)
            in >> names >> types >> m_rowCount;
        else
            in.setStatus(QDataStream::ReadCorruptData);
    });
    // The names decide how many columns there are; a missing type becomes an empty text.
    for (qsizetype c = 0; c < names.size(); ++c)
        m_columns.append(Column{names[c], c < types.size() ? types[c] : QString()});
}

AccessTable::~AccessTable() = default;

bool AccessTable::next(QVariantList &row)
{
    // Once the end was seen the process is finished, so further calls return false without reading
    // from it.
    if (m_ended)
        return false;
    const quint8 tag = m_reader->next([&](quint8 t, QDataStream &in) {
        if (t == AccessProtocol::Row)
            in >> row;
        else if (t == AccessProtocol::End) {
            // The number sent with the end message is read only to complete the message, and its
            // value is not used.
            qint64 read = 0;
            in >> read;
        } else
            in.setStatus(QDataStream::ReadCorruptData);
    });
    if (tag == AccessProtocol::End) {
        m_ended = true;
        m_reader->finish();
        return false;
    }
    // Counted after the whole message was accepted, not in the callback, which may run more than
    // once for a row.
    ++m_read;
    return true;
}
