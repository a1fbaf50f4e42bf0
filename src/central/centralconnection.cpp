// SPDX-License-Identifier: GPL-3.0-or-later
#include "central/centralconnection.h"

#include "central/centralschema.h"

#include <QAtomicInteger>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <libpq-fe.h>

namespace {

// Wraps one named QPSQL connection and turns what Qt and libpq report into a Problem and a text
// for the operator. open() registers the connection in Qt under m_name and close() takes it out
// again; the methods between look it up by that name instead of keeping a QSqlDatabase. A failed
// connect is sorted by its wording, a failed statement by its SQLSTATE in takeError(), and the
// outcome stays in m_problem until another replaces it or open() resets it. The order of use is
// open(), checkForwarding(), then the questions about confirmed rows and checkpoints. Direct libpq
// calls get their handle from pgHandle().
QAtomicInteger<quint64> connectionCounter;

// The pointer is borrowed from the Qt driver: it must not be freed here and is dead once the
// connection closes, so callers fetch it anew for each use.
PGconn *pgHandle(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // libpq's PGconn is "struct pg_conn"; the driver registers the handle under that name.
    if (!v.isValid() || (qstrcmp(v.typeName(), "pg_conn*") != 0 && qstrcmp(v.typeName(), "PGconn*") != 0))
        return nullptr;
    // The variant holds the pointer itself, so its data is read as a pointer to a PGconn pointer.
    // The type name check above must come first, since another driver's handle read this way would
    // be undefined behaviour.
    return *static_cast<PGconn *const *>(v.constData());
}

// libpq's message, without the driver's prefix and the line breaks of its detail lines.
QString cleaned(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t.simplified();
}

}   // namespace

// Qt's registry of connections is shared by the whole process, so the name needs a number even
// when two objects have the same purpose: "test" and then "forwarder" give kt-central-test-1 and
// kt-central-forwarder-2. The counter is atomic because objects may be made on different threads.
CentralConnection::CentralConnection(const QString &purpose)
    : m_name(QStringLiteral("kt-central-%1-%2").arg(purpose).arg(++connectionCounter))
{}

CentralConnection::~CentralConnection()
{
    close();
}

bool CentralConnection::open(const ConnInfo &info, int connectTimeoutSeconds, const QString &password)
{
    // Frees the name for addDatabase(), so open() can be called again on the same object to
    // reconnect.
    close();
    m_target = info.describe();
    m_problem = Problem::None;
    m_problemText.clear();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
    if (!db.isValid()) {
        setProblem(Problem::Refused, QStringLiteral("the PostgreSQL driver of Qt (QPSQL) is not installed"));
        return false;
    }
    QString error;
    // A failure from here on leaves the name registered but not open. isOpen() then says false,
    // and the next open() or the destructor removes it.
    if (!info.applyTo(db, connectTimeoutSeconds, applicationName(), &error)) {
        setProblem(Problem::Refused, error);
        return false;
    }
    if (!password.isEmpty())
        db.setPassword(password);
    if (!db.open()) {
        const QString text = cleaned(db.lastError().databaseText());
        db.setPassword(QString());
        setProblem(classifyConnectError(text), QStringLiteral("%1: %2").arg(m_target, text));
        return false;
    }
    // The password is needed for the connect only; the QSqlDatabase would otherwise hand it out
    // through password() for as long as it is registered.
    db.setPassword(QString());
    return true;
}

void CentralConnection::close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        // The false keeps Qt from opening a closed connection just to close it. The inner block
        // ends this copy's life before removeDatabase(), which warns and leaves queries unusable
        // while a copy still exists.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool CentralConnection::isOpen() const
{
    // Asking contains() first avoids Qt's warning about an unknown name. The answer is Qt's own
    // flag and does not show a lost link; broken() asks libpq for that.
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase CentralConnection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

int CentralConnection::socketDescriptor() const
{
    PGconn *conn = pgHandle(database());
    return conn ? PQsocket(conn) : -1;
}

bool CentralConnection::broken() const
{
    // PQstatus() returns the state libpq last noticed and sends nothing, so a server that vanished
    // silently shows up only after a statement has failed.
    PGconn *conn = pgHandle(database());
    return !conn || PQstatus(conn) != CONNECTION_OK;
}

void CentralConnection::setProblem(Problem problem, const QString &text)
{
    m_problem = problem;
    m_problemText = text;
}

CentralConnection::Problem CentralConnection::classifyConnectError(const QString &text) const
{
    // Parts of messages that mean the server answered and said no. The two texts tested below go
    // first, because a message about a dropped TLS connection can contain "SSL" too and would
    // otherwise count as Refused.
    static const char *const refusals[] = {
        "password authentication failed",
        "no password supplied",
        "authentication failed",
        "SSL",
        "certificate",
        "does not exist",
        "no pg_hba.conf entry",
        "permission denied",
        "not permitted to log in",
        "too many connections",
    };
    // A server that went away while we talked to it is out of reach, whatever it said last.
    if (text.contains(QLatin1String("closed the connection"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("timeout expired"), Qt::CaseInsensitive))
        return Problem::Unreachable;
    for (const char *r : refusals)
        if (text.contains(QLatin1String(r), Qt::CaseInsensitive))
            return Problem::Refused;
    // What matches nothing counts as out of reach: "Connection refused" has none of the listed
    // parts and ends here, while 'database "x" does not exist' was caught above.
    return Problem::Unreachable;
}

CentralConnection::Problem CentralConnection::takeError(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    QString text = cleaned(error.databaseText());
    // The driver appends "(SQLSTATE)" to the message.
    if (!code.isEmpty() && text.endsWith(QLatin1Char('(') + code + QLatin1Char(')')))
        text.chop(code.size() + 2);
    text = text.trimmed();
    // Traced for code 42501: "ERROR: permission denied for table audit (42501)" loses its last 5 +
    // 2 characters above, then the 6 of "ERROR:", which leaves "permission denied for table
    // audit".
    if (text.startsWith(QLatin1String("ERROR:")))
        text = text.mid(6).trimmed();
    // Tested first because a statement that died with its connection may carry no SQLSTATE. Class
    // 08 is connection exceptions; 57P covers a server shutting down or starting up, but not a
    // cancelled query (57014), which falls through to Rejected.
    if (broken() || code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P"))) {
        setProblem(
            Problem::Unreachable,
            QStringLiteral("%1: %2").arg(m_target, text.isEmpty() ? QStringLiteral("the connection was lost") : text));
    } else if (code == QLatin1String("42P01") || code == QLatin1String("3F000")) {
        setProblem(Problem::SchemaMissing,
                   QStringLiteral("the central schema is missing on %1: %2").arg(m_target, CentralSchema::initHint()));
    } else if (code == QLatin1String("42501")) {
        setProblem(Problem::NotPermitted,
                   QStringLiteral("%1: %2 (the GRANTs that kt-central init prints give a host "
                                  "what it needs)")
                       .arg(m_target, text));
    } else if (code == QLatin1String("KT001")) {
        setProblem(Problem::Gap, QStringLiteral("%1: %2").arg(m_target, text));
    } else if (code == QLatin1String("KT003")) {
        setProblem(Problem::NotEnrolled, QStringLiteral("%1: %2").arg(m_target, text));
    } else {
        setProblem(Problem::Rejected, QStringLiteral("%1: %2").arg(m_target, text));
    }
    return m_problem;
}

bool CentralConnection::checkForwarding()
{
    QSqlQuery q(database());
    // The catalogs are readable by every user; the tables themselves are not.
    q.prepare(QStringLiteral("SELECT count(*) FILTER (WHERE c.relname IN ('audit', 'results')), "
                             "obj_description(n.oid, 'pg_namespace') "
                             "FROM pg_namespace n LEFT JOIN pg_class c ON c.relnamespace = n.oid AND c.relkind = 'r' "
                             "WHERE n.nspname = ? GROUP BY n.oid"));
    q.addBindValue(CentralSchema::name());
    if (!q.exec()) {
        takeError(q.lastError());
        return false;
    }
    // The LEFT JOIN keeps a row for a schema without tables. No row therefore means no schema, and
    // a count of 0 or 1 means that audit or results is absent.
    if (!q.next() || q.value(0).toInt() != 2) {
        setProblem(Problem::SchemaMissing,
                   QStringLiteral("the central schema is missing on %1: %2").arg(m_target, CentralSchema::initHint()));
        return false;
    }
    // The schema's comment serves as its mark, so a schema that merely has the same name and table
    // names is turned down. A schema without a comment yields NULL, which reads as empty text
    // here.
    if (q.value(1).toString() != CentralSchema::marker()) {
        setProblem(Problem::SchemaMissing,
                   QStringLiteral("the central schema on %1 is not the one this program "
                                  "writes (\"%2\"): %3")
                       .arg(m_target, q.value(1).toString(), CentralSchema::initHint()));
        return false;
    }
    q.finish();
    // The table's privilege can only be asked for once the schema may be used.
    QString user;
    QString missing;
    if (!q.exec(QStringLiteral("SELECT has_schema_privilege('kt_central', 'USAGE'), current_user")) || !q.next()) {
        takeError(q.lastError());
        return false;
    }
    user = q.value(1).toString();
    // A missing privilege is an ordinary false and not a failed statement, so takeError() has
    // nothing to classify and the problem is set by hand below.
    if (!q.value(0).toBool()) {
        missing = QStringLiteral("USAGE on schema kt_central");
    } else {
        q.finish();
        if (!q.exec(QStringLiteral("SELECT has_table_privilege('kt_central.audit', 'INSERT')")) || !q.next()) {
            takeError(q.lastError());
            return false;
        }
        if (!q.value(0).toBool())
            missing = QStringLiteral("INSERT on kt_central.audit");
    }
    if (!missing.isEmpty()) {
        setProblem(Problem::NotPermitted,
                   QStringLiteral("user %1 on %2 lacks %3 (the GRANTs that kt-central init "
                                  "prints give a host what it needs)")
                       .arg(user, m_target, missing));
        return false;
    }
    return true;
}

QString CentralConnection::serverVersion() const
{
    PGconn *conn = pgHandle(database());
    if (!conn)
        return {};
    const int v = PQserverVersion(conn);
    // From version 10 on libpq gives major * 10000 + minor: 150018 becomes 15 and 18, "15.18".
    // Older numbers have three parts (90624 is 9.6.24) and are returned undivided.
    return v >= 100000 ? QStringLiteral("%1.%2").arg(v / 10000).arg(v % 10000) : QString::number(v);
}

std::optional<CentralConnection::HeldRow> CentralConnection::confirmedRow(const QString &hostId)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT seq, hash FROM kt_central.confirmed_row(CAST(? AS uuid))"));
    q.addBindValue(hostId);
    if (!q.exec()) {
        // Other failures leave the problem as it was, so a caller can tell "not enrolled" from
        // "cannot say" by looking at problem() after a nullopt.
        if (q.lastError().nativeErrorCode() == QLatin1String("KT003"))
            takeError(q.lastError());
        return std::nullopt;
    }
    HeldRow held;
    // No row, or a NULL number, leaves seq at 0: the server answered and holds nothing. That
    // differs from nullopt, where it gave no answer.
    if (q.next() && !q.value(0).isNull()) {
        held.seq = q.value(0).toLongLong();
        held.hash = q.value(1).toString().toLatin1();
    }
    return held;
}

std::optional<qint64> CentralConnection::confirmedCheckpoint(const QString &hostId)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT kt_central.confirmed_checkpoint(CAST(? AS uuid))"));
    q.addBindValue(hostId);
    if (!q.exec() || !q.next()) {
        if (q.lastError().nativeErrorCode() == QLatin1String("KT003"))
            takeError(q.lastError());
        return std::nullopt;
    }
    // NULL converts to 0, meaning no checkpoint yet. The forwarder keeps that apart from nullopt,
    // which it stores as -1.
    return q.value(0).toLongLong();
}

QString CentralConnection::encryptedPassword(const QSqlDatabase &db, const QString &password, const QString &role,
                                             QString *error)
{
    PGconn *conn = pgHandle(db);
    if (!conn) {
        *error = QStringLiteral("no PostgreSQL connection");
        return {};
    }
    QByteArray clear = password.toUtf8();
    // Naming the algorithm matters: given a null one, libpq would ask the server for its
    // password_encryption setting. The clear copy made for this call is overwritten right after
    // it, on success and failure alike.
    char *verifier = PQencryptPasswordConn(conn, clear.constData(), role.toUtf8().constData(), "scram-sha-256");
    clear.fill('\0');
    if (!verifier) {
        *error = cleaned(QString::fromUtf8(PQerrorMessage(conn)));
        return {};
    }
    const QString out = QString::fromUtf8(verifier);
    // libpq allocated the text, so libpq must free it, and only after the copy above is made.
    PQfreemem(verifier);
    return out;
}

QString CentralConnection::literal(const QSqlDatabase &db, const QString &text, QString *error)
{
    PGconn *conn = pgHandle(db);
    if (!conn) {
        *error = QStringLiteral("no PostgreSQL connection");
        return {};
    }
    const QByteArray bytes = text.toUtf8();
    // The result includes the surrounding quotes, so callers must not add their own: O'Brien comes
    // back as 'O''Brien'. Invalid text for the connection's encoding gives null.
    char *quoted = PQescapeLiteral(conn, bytes.constData(), size_t(bytes.size()));
    if (!quoted) {
        *error = cleaned(QString::fromUtf8(PQerrorMessage(conn)));
        return {};
    }
    const QString out = QString::fromUtf8(quoted);
    PQfreemem(quoted);
    return out;
}
