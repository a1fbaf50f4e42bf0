// SPDX-License-Identifier: GPL-3.0-or-later
#include "central/centraladmin.h"

#include "central/centralconnection.h"
#include "central/centralschema.h"
#include "signing/checkpoint.h"
#include "signing/trailsigner.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>
#include <vector>

namespace {

// Runs the administrator's side of a PostgreSQL server that gathers signed result rows from many
// hosts: enrolling a host, checking signatures and settling which host's counts stand for a booth.
// The entry points run their SQL through exec(), which returns false with a readable text in
// *error, and they pass that failure straight up. Enrolment stores a host's public keys and its
// allowance of unsigned rows; checkPending() loads both again and decides by them which waiting
// rows and checkpoints count. Only enrolment opens a transaction of its own, so that role, host,
// key and grants appear together or not at all.
QString sqlError(const QSqlQuery &q)
{
    // 42P01 is PostgreSQL's code for an undefined table and 3F000 for an invalid schema name. On a
    // server that was never set up either one can come first, so both lead to the same hint.
    const QString code = q.lastError().nativeErrorCode();
    if (code == QLatin1String("42P01") || code == QLatin1String("3F000"))
        return QStringLiteral("the central schema is missing: %1").arg(CentralSchema::initHint());
    // The server's own message is preferred to Qt's text, which wraps it in driver wording.
    // "ERROR:  permission denied" becomes "permission denied": 6 is the length of "ERROR:", and
    // trimmed() removes the blanks after it.
    QString text = q.lastError().databaseText().trimmed();
    if (text.startsWith(QLatin1String("ERROR:")))
        text = text.mid(6).trimmed();
    // A failure that never reached the server, such as a lost connection, may leave no database
    // text; Qt's combined text is then the fallback.
    return text.isEmpty() ? q.lastError().text() : text;
}

// Runs a statement with its values bound; false with *error set.
bool exec(QSqlQuery &q, const QString &statement, const QVariantList &values, QString *error)
{
    // Has to be set before the statement runs. Results can then be read only once and onwards with
    // next(), which is all the callers here do.
    q.setForwardOnly(true);
    // Statements without values run as they are: the server prepares no LOCK, GRANT or CREATE ROLE.
    if (values.isEmpty()) {
        if (q.exec(statement))
            return true;
        *error = sqlError(q);
        return false;
    }
    if (!q.prepare(statement)) {
        *error = sqlError(q);
        return false;
    }
    // Values are bound by position, so the list must follow the order of the ? marks in the
    // statement.
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        *error = sqlError(q);
        return false;
    }
    return true;
}

// Rolls back when it goes out of scope unless commit() succeeded, so a function can return at any
// failed step without cleaning up.
struct Transaction
{
    QSqlDatabase db;
    bool done = false;
    explicit Transaction(const QSqlDatabase &d) : db(d) {}
    bool begin(QString *error)
    {
        if (db.transaction())
            return true;
        *error = db.lastError().text();
        return false;
    }
    bool commit(QString *error)
    {
        // A failed commit leaves done false, and the destructor then still rolls back.
        done = db.commit();
        if (!done)
            *error = db.lastError().text();
        return done;
    }
    ~Transaction()
    {
        if (!done)
            db.rollback();
    }
};

struct HostKey
{
    VerifierKey key;
    qint64 keyNo = 0;
};

// Each host's enrolled keys by key id, and its allowance of unsigned rows.
struct Enrolled
{
    QHash<QString, QHash<QString, HostKey>> keys;
    QHash<QString, qint64> unsignedRows;
};

// Both tables are read with host_id::text, as the later queries do, so the ids are equal strings
// and can serve as hash keys.
bool loadEnrolled(const QSqlDatabase &db, Enrolled *out, QString *error)
{
    QSqlQuery q(db);
    if (!exec(q, QStringLiteral("SELECT host_id::text, unsigned_rows FROM kt_central.hosts"), {}, error))
        return false;
    while (q.next())
        out->unsignedRows.insert(q.value(0).toString(), q.value(1).toLongLong());
    if (!exec(q, QStringLiteral("SELECT host_id::text, key_no, key_id, public_key FROM kt_central.host_keys"), {},
              error))
        return false;
    while (q.next()) {
        // A stored key that does not parse is left out. Rows signed with it are then refused as
        // signed by a key that is not enrolled.
        if (const auto key = VerifierKey::parse(q.value(3).toString()))
            out->keys[q.value(0).toString()].insert(q.value(2).toString(), HostKey{*key, q.value(1).toLongLong()});
    }
    return true;
}

}   // namespace

namespace CentralAdmin {

bool validHostName(const QString &name)
{
    // One first character and up to 62 more make 63, the longest identifier PostgreSQL keeps by
    // default; a longer role name would be cut short. The pattern is static so that it is compiled
    // once.
    static const QRegularExpression pattern(QStringLiteral("^[a-z_][a-z0-9_-]{0,62}$"));
    return pattern.match(name).hasMatch();
}

// Checks the request, then takes one of two ways: a name already enrolled gets a further key and
// the function ends there; a new name gets its id, role, host row, key row and grants. *out is
// filled along the way and is not cleared first, so pass a fresh one and use it only when the
// result is true.
bool addHost(const QSqlDatabase &db, const HostRequest &request, HostEnrolled *out, QString *error)
{
    if (!validHostName(request.name)) {
        *error = QStringLiteral("\"%1\" is not a host name: a lower-case letter or \"_\", then up to 62 lower-case "
                                "letters, digits, \"_\" or \"-\"")
                     .arg(request.name);
        return false;
    }
    if (request.key.isNull()) {
        *error = QStringLiteral("the host's public key is needed (--key)");
        return false;
    }
    // PostgreSQL rolls back CREATE ROLE, ALTER ROLE and GRANT like other statements, so a failure
    // in a later insert also takes back a role made here. The query is declared after this object
    // and is therefore destroyed before the rollback.
    Transaction t(db);
    if (!t.begin(error))
        return false;
    QSqlQuery q(db);
    // One enrolment at a time: the checks below and the inserts belong together.
    if (!exec(q, QStringLiteral("LOCK TABLE kt_central.hosts, kt_central.host_keys IN SHARE ROW EXCLUSIVE MODE"), {},
              error))
        return false;
    // The whole key text is compared, across all hosts. Giving a host the key it already has is
    // refused here too, even with replaceKey.
    if (!exec(q,
              QStringLiteral("SELECT h.host_name, h.host_id::text FROM kt_central.host_keys k "
                             "JOIN kt_central.hosts h USING (host_id) WHERE k.public_key = ?"),
              {request.key.text()}, error))
        return false;
    if (q.next()) {
        *error = QStringLiteral("this key is enrolled already, for host %1 (%2)")
                     .arg(q.value(0).toString(), q.value(1).toString());
        return false;
    }
    // The name serves as host name and as role, so a match in either column means it is taken.
    if (!exec(q, QStringLiteral("SELECT host_id::text FROM kt_central.hosts WHERE host_name = ? OR role = ?"),
              {request.name, request.name}, error))
        return false;
    const bool enrolled = q.next();
    const QString enrolledId = enrolled ? q.value(0).toString() : QString();
    // Ends the open result before the query object is used again; the id was copied out above.
    q.finish();

    if (enrolled) {
        if (!request.replaceKey) {
            *error = QStringLiteral("host %1 is enrolled already (host id %2); to enrol a new key for it (its key was "
                                    "lost), give --replace-key")
                         .arg(request.name, enrolledId);
            return false;
        }
        if (!request.hostId.isEmpty() && request.hostId != enrolledId) {
            *error = QStringLiteral("host %1 has the host id %2, not %3").arg(request.name, enrolledId, request.hostId);
            return false;
        }
        // The new key is added beside the old one, not put in its place: loadEnrolled() then
        // returns both, and rows signed earlier can still be verified.
        if (!exec(q,
                  QStringLiteral("INSERT INTO kt_central.host_keys (host_id, key_id, public_key) "
                                 "VALUES (CAST(? AS uuid), ?, ?)"),
                  {enrolledId, request.key.keyIdHex(), request.key.text()}, error))
            return false;
        out->hostId = enrolledId;
        out->keyReplaced = true;
        out->notes << QStringLiteral("the rows signed with the host's earlier key stay valid; from the first row "
                                     "signed with the new key, the earlier one signs no more");
        return t.commit(error);
    }
    if (request.replaceKey) {
        *error = QStringLiteral("no host %1 is enrolled: leave out --replace-key").arg(request.name);
        return false;
    }

    QString hostId = request.hostId;
    if (hostId.isEmpty()) {
        hostId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    } else {
        if (QUuid::fromString(hostId).isNull()) {
            *error = QStringLiteral("--host-id \"%1\" is not a UUID").arg(hostId);
            return false;
        }
        // Brings the id into the form PostgreSQL prints, lower case without braces, so that
        // "{6F9A...}" is stored and reported as "6f9a...".
        hostId = QUuid::fromString(hostId).toString(QUuid::WithoutBraces);
        if (!exec(q, QStringLiteral("SELECT host_name FROM kt_central.hosts WHERE host_id = CAST(? AS uuid)"), {hostId},
                  error))
            return false;
        if (q.next()) {
            *error = QStringLiteral("the host id %1 is bound to host %2 already").arg(hostId, q.value(0).toString());
            return false;
        }
        // Rows may already be stored under a given id. They don't stop the enrolment; the operator
        // is only told how many there are.
        if (!exec(q, QStringLiteral("SELECT count(*) FROM kt_central.audit WHERE host_id = CAST(? AS uuid)"), {hostId},
                  error)
            || !q.next())
            return false;
        if (q.value(0).toLongLong() > 0)
            out->notes << QStringLiteral("the %1 rows the host sent before under this id stay as they are (unsigned, "
                                         "from before hosts had roles of their own)")
                              .arg(q.value(0).toLongLong());
    }

    if (!exec(q, QStringLiteral("SELECT rolsuper OR rolcreaterole FROM pg_roles WHERE rolname = ?"), {request.name},
              error))
        return false;
    const bool roleExists = q.next();
    // The value may be read only when a row was found, hence the order of the two conditions.
    // Binding such a role would give a host rights far beyond sending its own rows.
    if (roleExists && q.value(0).toBool()) {
        *error = QStringLiteral("the role %1 may create roles or is a superuser: a host's role may do neither")
                     .arg(request.name);
        return false;
    }
    q.finish();
    QString password;
    // Both helpers report failure by an empty string, and the function then gives up, so a role is
    // never made without the password that was asked for.
    if (!request.password.isEmpty()) {
        const QString verifier = CentralConnection::encryptedPassword(db, request.password, request.name, error);
        if (verifier.isEmpty())
            return false;
        const QString quoted = CentralConnection::literal(db, verifier, error);
        if (quoted.isEmpty())
            return false;
        password = QStringLiteral(" PASSWORD ") + quoted;
    }
    // The two-argument arg() below fills both places in one pass, so a "%1" inside the password
    // text would not be replaced again.
    const QString role = CentralSchema::quotedIdentifier(request.name);
    // CREATE ROLE takes no parameters; the name is a quoted identifier, the password a verifier
    // quoted by libpq.
    const QString roleStatement = roleExists
        ? (password.isEmpty() ? QString() : QStringLiteral("ALTER ROLE %1 LOGIN%2").arg(role, password))
        : QStringLiteral("CREATE ROLE %1 LOGIN%2").arg(role, password);
    // The statement is empty when the role exists and no password was given: the role is then left
    // as it is.
    if (!roleStatement.isEmpty() && !exec(q, roleStatement, {}, error))
        return false;
    out->newRole = !roleExists;
    if (roleExists)
        out->notes << QStringLiteral("the role %1 existed; it is now bound to this host").arg(request.name);
    if (!exec(q,
              QStringLiteral("INSERT INTO kt_central.hosts (host_id, role, host_name, unsigned_rows) "
                             "VALUES (CAST(? AS uuid), ?, ?, ?)"),
              {hostId, request.name, request.name, request.unsignedRows}, error)
        || !exec(q,
                 QStringLiteral("INSERT INTO kt_central.host_keys (host_id, key_id, public_key) "
                                "VALUES (CAST(? AS uuid), ?, ?)"),
                 {hostId, request.key.keyIdHex(), request.key.text()}, error))
        return false;
    // The grants come after the role statement because GRANT fails for a role that does not exist.
    for (const QString &grant : CentralSchema::grantStatements(request.name))
        if (!exec(q, grant, {}, error))
            return false;
    out->hostId = hostId;
    return t.commit(error);
}

// With 12 rows counted, 3 set aside and no checkpoints this gives "signatures checked: 12 row(s)
// counted, 3 row(s) set aside". The checkpoint part names both numbers as soon as one of them is
// not zero.
QString CheckOutcome::summary() const
{
    QString s = QStringLiteral("signatures checked: %1 row(s) counted").arg(counted);
    if (refusedRows > 0)
        s += QStringLiteral(", %1 row(s) set aside").arg(refusedRows);
    if (checkpointsValid > 0 || checkpointsRefused > 0)
        s += QStringLiteral(", %1 checkpoint(s) valid, %2 set aside").arg(checkpointsValid).arg(checkpointsRefused);
    return s;
}

// Works in two passes, rows first and then checkpoints, against keys loaded once at the start. It
// opens no transaction: unless the caller holds one, hosts settled before an error stay settled,
// and *out holds the numbers up to that point.
bool checkPending(const QSqlDatabase &db, CheckOutcome *out, QString *error)
{
    *out = CheckOutcome();
    Enrolled enrolled;
    if (!loadEnrolled(db, &enrolled, error))
        return false;

    struct Pending
    {
        QString host;
        qint64 seq;
        QByteArray hash;
        QString keyId;
        QByteArray signature;
        // Keeps a NULL signature apart from an empty one, since both turn into an empty byte
        // array. Only NULL counts as unsigned; an empty signature goes through the key checks.
        bool isNull;
    };
    // The rows are read completely before any is settled, because settling reuses the same query
    // object and would end the result being read. The order by host and seq is what the grouping
    // below relies on.
    std::vector<Pending> rows;
    QSqlQuery q(db);
    if (!exec(q,
              QStringLiteral("SELECT host_id::text, seq, hash, key_id, signature FROM kt_central.audit "
                             "WHERE state = 'pending' ORDER BY host_id, seq"),
              {}, error))
        return false;
    while (q.next())
        rows.push_back({q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toString().toLatin1(),
                        q.value(3).toString(), q.value(4).toString().toLatin1(), q.value(4).isNull()});
    q.finish();

    // Applies the verdict for one host: first counts up to lastGood, then refuses from badSeq on.
    // Zero in either means there is nothing of that kind, so sequence numbers have to start above
    // zero.
    auto settle = [&](const QString &host, qint64 lastGood, qint64 badSeq, const QString &reason) {
        if (lastGood > 0) {
            if (!exec(q, QStringLiteral("SELECT kt_central.count_checked(CAST(? AS uuid), ?)"), {host, lastGood}, error)
                || !q.next())
                return false;
            out->counted += q.value(0).toLongLong();
        }
        if (badSeq > 0) {
            if (!exec(q, QStringLiteral("SELECT kt_central.refuse_rows(CAST(? AS uuid), ?, ?)"), {host, badSeq, reason},
                      error)
                || !q.next())
                return false;
            // The total grows by the number the database returns, while the list gets a single
            // line that names only the first bad row.
            out->refusedRows += q.value(0).toLongLong();
            out->refusals << QStringLiteral("host id %1, row %2: %3").arg(host, QString::number(badSeq), reason);
        }
        return true;
    };
    // One turn for each host; the inner loop moves i on to the next host's first row.
    for (size_t i = 0; i < rows.size();) {
        const QString host = rows[i].host;
        // A host that is not enrolled gets no keys and an allowance of 0, so its first waiting row
        // is refused, signed or not.
        const auto &keys = enrolled.keys.value(host);
        const qint64 allowance = enrolled.unsignedRows.value(host);
        qint64 lastGood = 0;
        qint64 badSeq = 0;
        QString reason;
        for (; i < rows.size() && rows[i].host == host; ++i) {
            const Pending &r = rows[i];
            // After the first bad row the rest of the host's rows are only stepped over, so that i
            // still reaches the next host.
            if (badSeq > 0)
                continue;
            if (r.isNull) {
                // With an allowance of 3, an unsigned row 3 passes and an unsigned row 4 is the
                // first bad one. A signed row is verified even within the allowance.
                if (r.seq > allowance) {
                    badSeq = r.seq;
                    reason = QStringLiteral("it is not signed");
                }
            } else if (!keys.contains(r.keyId)) {
                badSeq = r.seq;
                reason = QStringLiteral("it is signed by key %1, which is not enrolled for the host").arg(r.keyId);
            } else if (!TrailSigner::rowSignatureValid(keys.value(r.keyId).key, r.hash, r.signature)) {
                badSeq = r.seq;
                reason =
                    QStringLiteral("its signature does not verify with the host's key %1: a forged row").arg(r.keyId);
            }
            // Rows 5 to 8 wait and row 7 fails: lastGood stays 6 and badSeq is 7, so 5 and 6
            // count, and 7 and 8 are set aside.
            if (badSeq == 0)
                lastGood = r.seq;
        }
        if (!settle(host, lastGood, badSeq, reason))
            return false;
    }

    // The checkpoints that wait (those of rows just set aside went with them).
    struct PendingCheckpoint
    {
        QString host;
        qint64 size;
        QByteArray text;
    };
    std::vector<PendingCheckpoint> checkpoints;
    if (!exec(
            q,
            QStringLiteral("SELECT host_id::text, size, checkpoint FROM kt_central.checkpoints WHERE state = 'pending' "
                           "ORDER BY host_id, size"),
            {}, error))
        return false;
    while (q.next())
        checkpoints.push_back({q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toString().toUtf8()});
    q.finish();
    for (const PendingCheckpoint &c : checkpoints) {
        QList<VerifierKey> keys;
        for (const HostKey &k : enrolled.keys.value(c.host))
            keys << k.key;
        const auto parsed = Checkpoint::parse(c.text);
        // Text that does not parse as a checkpoint is treated like a bad signature and gets the
        // same reason.
        if (parsed && parsed->signedBy(keys)) {
            if (!exec(q,
                      QStringLiteral("UPDATE kt_central.checkpoints SET state = 'valid' "
                                     "WHERE host_id = CAST(? AS uuid) AND size = ?"),
                      {c.host, c.size}, error))
                return false;
            ++out->checkpointsValid;
            continue;
        }
        const QString reason =
            QStringLiteral("its signature does not verify with a key of the host: a forged checkpoint");
        // Deleting and inserting in one statement means the checkpoint can't be lost or stored
        // twice if it fails. The checkpoint's size goes into the seq column of the refused table.
        if (!exec(q,
                  QStringLiteral("WITH gone AS (DELETE FROM kt_central.checkpoints WHERE host_id = CAST(? AS uuid) AND "
                                 "size = ? RETURNING *) "
                                 "INSERT INTO kt_central.refused (host_id, what, seq, content, reason, inserted_by, "
                                 "received_at) SELECT host_id, 'checkpoint', size, checkpoint, ?, inserted_by, "
                                 "received_at FROM gone"),
                  {c.host, c.size, reason}, error))
            return false;
        ++out->checkpointsRefused;
        out->refusals
            << QStringLiteral("host id %1, checkpoint of %2 rows: %3").arg(c.host, QString::number(c.size), reason);
    }
    return true;
}

// Finds the host id behind the given name among the hosts that have counts of the booth, then
// records it. The choice is stored by id, as a name alone may not be unique.
bool resolve(const QSqlDatabase &db, const QString &booth, const QString &hostName, const QString &note,
             QString *summary, QString *error)
{
    QSqlQuery q(db);
    if (!exec(q,
              QStringLiteral("SELECT DISTINCT host_id::text, host_name FROM kt_central.results WHERE booth = ? "
                             "ORDER BY host_name"),
              {booth}, error))
        return false;
    QString chosen;
    QStringList names;
    QStringList others;
    while (q.next()) {
        const QString name = q.value(1).toString();
        names << name;
        if (name == hostName) {
            // DISTINCT has removed repeated rows, so a second match on the name must belong to
            // another host id, and the name can't decide between them.
            if (!chosen.isEmpty()) {
                *error = QStringLiteral("two host ids report booth %1 under the name %2").arg(booth, hostName);
                return false;
            }
            chosen = q.value(0).toString();
        } else {
            others << name;
        }
    }
    q.finish();
    if (names.isEmpty()) {
        *error = QStringLiteral("no host has counts of booth %1").arg(booth);
        return false;
    }
    if (chosen.isEmpty()) {
        *error = QStringLiteral("host %1 has no counts of booth %2; the hosts that have: %3")
                     .arg(hostName, booth, names.join(QLatin1String(", ")));
        return false;
    }
    // Who resolved it and when are not sent but filled in by the database and read back for the
    // summary. A null note becomes an empty string because Qt would bind it as SQL NULL.
    if (!exec(q,
              QStringLiteral("INSERT INTO kt_central.resolutions (booth, host_id, note) VALUES (?, CAST(? AS uuid), ?) "
                             "RETURNING resolved_by, to_char(resolved_at, 'YYYY-MM-DD HH24:MI:SS')"),
              {booth, chosen, note.isNull() ? QStringLiteral("") : note}, error)
        || !q.next())
        return false;
    *summary = QStringLiteral("booth %1: the counts of host %2 count").arg(booth, hostName);
    if (!others.isEmpty())
        *summary += QStringLiteral("; those of %1 are set aside").arg(others.join(QLatin1String(", ")));
    *summary += QStringLiteral(" (recorded by %1 at %2; a count another host sends of the booth from now on opens "
                               "the question again)")
                    .arg(q.value(0).toString(), q.value(1).toString());
    return true;
}

// An empty list comes back both when every host is bound and when the query failed. *error is
// written only on failure, so the caller should pass it in empty to tell the two apart.
QStringList unboundHosts(const QSqlDatabase &db, QString *error)
{
    QStringList out;
    QSqlQuery q(db);
    // Rows under one id may carry different host names; min() picks one, so each id gives one
    // line. The list is sorted by that name, then by id.
    if (!exec(q,
              QStringLiteral("SELECT a.host_id::text, min(a.host_name), count(*) FROM kt_central.audit a "
                             "WHERE NOT EXISTS (SELECT 1 FROM kt_central.hosts h WHERE h.host_id = a.host_id) "
                             "GROUP BY a.host_id ORDER BY 2, 1"),
              {}, error))
        return out;
    while (q.next())
        out << QStringLiteral("%1 (%2, %3 rows)")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    return out;
}

}   // namespace CentralAdmin
