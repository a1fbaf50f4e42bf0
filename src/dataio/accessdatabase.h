// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

// A Microsoft Access database (.mdb of Jet 3 or Jet 4, .accdb of ACE) read through mdbtools'
// libmdb. Read only: the file is never written.
//
// Values come typed: text and memo as QString, yes/no as bool, byte, integer and long integer as
// qint64, single, double, currency and decimal as double, date/time as QDateTime; an empty value
// of any other kind than text is null.
class AccessTable;

class AccessDatabase
{
public:
    // Throws OperationError naming the file: it does not exist, is empty, is not an Access
    // database, or its catalogue of tables cannot be read (a truncated or damaged file).
    explicit AccessDatabase(const QString &path);
    ~AccessDatabase();
    AccessDatabase(const AccessDatabase &) = delete;
    AccessDatabase &operator=(const AccessDatabase &) = delete;

    QString path() const { return m_path; }
    QString formatName() const;       // "Jet 3 (Access 97)", "Jet 4 (Access 2000-2003)", "ACE (Access 2007 or later)"
    QStringList tableNames() const;   // the user tables, in catalogue order

    // Throws OperationError when there is no such table or it cannot be read.
    std::unique_ptr<AccessTable> openTable(const QString &name) const;

    // True when the file's header names the Jet or ACE engine (reads only the first bytes).
    static bool looksLikeAccess(const QString &path);

private:
    struct Handle;
    QString m_path;
    std::unique_ptr<Handle> m_handle;
    QStringList m_tables;
};

class AccessTable
{
public:
    struct Column
    {
        QString name;
        QString typeName;   // "Text", "Byte", "Integer", "Long Integer", "Double", "Date/Time", ...
    };

    ~AccessTable();
    AccessTable(const AccessTable &) = delete;
    AccessTable &operator=(const AccessTable &) = delete;

    QString name() const { return m_name; }
    QList<Column> columns() const { return m_columns; }
    qint64 rowCount() const;   // as the table's definition gives it

    // The next row's values, one per column. False at the end; throws OperationError when the
    // table ends before the number of rows its definition gives (a truncated or damaged file).
    bool next(QVariantList &row);
    qint64 rowsRead() const { return m_read; }

private:
    friend class AccessDatabase;
    struct Impl;
    AccessTable(QString path, QString name, std::unique_ptr<Impl> impl);

    QString m_path;
    QString m_name;
    std::unique_ptr<Impl> d;
    QList<Column> m_columns;
    qint64 m_read = 0;
};
