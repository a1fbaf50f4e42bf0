// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/sqlfixture.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

// Runs SQL on SQLite connections that get a random UUID as their name, so that they cannot collide
// with one another or with the default connection. runStatements() opens one for a single call and
// stops at the first failure, keeping what earlier statements did unless they began a transaction.
// WriteLock stores only the connection name between hold() and release(), which looks the
// connection up again by it.
bool runStatements(const QString &path, const QStringList &statements, QString *error)
{
    const QString name = QUuid::createUuid().toString();
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            ok = false;
            if (error)
                *error = db.lastError().text();
        }
        QSqlQuery q(db);
        for (const QString &s : statements) {
            if (!ok)
                break;
            if (!q.exec(s)) {
                ok = false;
                if (error)
                    *error = s + QLatin1String(": ") + q.lastError().text();
            }
        }
    }
    // Qt wants no QSqlDatabase or QSqlQuery of a connection alive when it is removed; the block
    // above has destroyed both.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool WriteLock::hold(const QString &path)
{
    // Overwriting m_name while a lock is held would lose the only handle on that connection.
    release();
    m_name = QUuid::createUuid().toString();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    return db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
}

void WriteLock::release()
{
    if (m_name.isEmpty())
        return;
    {
        // With false, a connection that hold() could not open is not opened here.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_name.clear();
}
