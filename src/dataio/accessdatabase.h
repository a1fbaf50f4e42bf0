// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

// A Microsoft Access database (.mdb of Jet 3 or Jet 4, .accdb of ACE). Read only: the file is
// never written.
//
// The file is read by the Access reader, a helper process (kt-access-reader) that runs mdbtools'
// libmdb under a memory and a processor-time limit: some damaged files make libmdb loop and
// allocate without end, and such a file must cost a stopped child, never the caller. A reader
// that hits a limit, stops answering or fails is reported as a "damaged Access file". The calls
// wait for the reader (at most the limits): callers on the window's thread run them elsewhere.
//
// Values come typed: text and memo as QString, yes/no as bool, byte, integer and long integer as
// qint64, single, double, currency and decimal as double, date/time as QDateTime; an empty value
// of any other kind than text is null.
class AccessTable;

class AccessDatabase
{
public:
    // How long and how much the reader may take. The processor time is for one reading of the
    // table list, and for a table read a second, generous bound behind the silence limit: the
    // reader is stopped when it has sent nothing for silenceMs while it is waited for.
    struct Limits
    {
        int memoryMb = 256;
        int catalogueSeconds = 10;
        int tableCpuSeconds = 3600;
        int silenceMs = 15000;
    };
    static Limits limits();
    static void setLimits(const Limits &limits);   // for the whole process
    // The reader program: beside the installed programs, or in the build tree.
    static QString readerProgram();

    // Throws OperationError naming the file: it does not exist, is empty, is not an Access
    // database, its catalogue of tables cannot be read, or it is a damaged Access file.
    explicit AccessDatabase(const QString &path);
    ~AccessDatabase();
    AccessDatabase(const AccessDatabase &) = delete;
    AccessDatabase &operator=(const AccessDatabase &) = delete;

    QString path() const { return m_path; }
    QString formatName() const { return m_format; }   // "Jet 3 (Access 97)", "Jet 4 (Access 2000-2003)", ...
    QStringList tableNames() const;                   // the user tables, in catalogue order

    // Throws OperationError when there is no such table or it cannot be read.
    std::unique_ptr<AccessTable> openTable(const QString &name) const;

    // True when the file's header names the Jet or ACE engine (reads only the first bytes).
    static bool looksLikeAccess(const QString &path);

private:
    QString m_path;
    QString m_format;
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
    qint64 rowCount() const { return m_rowCount; }   // as the table's definition gives it

    // The next row's values, one per column. False at the end; throws OperationError when the
    // table ends before the number of rows its definition gives, goes on past it, or the reader
    // stops (a truncated or damaged file).
    bool next(QVariantList &row);
    qint64 rowsRead() const { return m_read; }

    class Reader;

private:
    friend class AccessDatabase;
    AccessTable(QString path, QString name, std::unique_ptr<Reader> reader);

    QString m_path;
    QString m_name;
    std::unique_ptr<Reader> m_reader;
    QList<Column> m_columns;
    qint64 m_rowCount = 0;
    qint64 m_read = 0;
    bool m_ended = false;
};
