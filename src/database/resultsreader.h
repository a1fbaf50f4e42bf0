// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/auditrecord.h"
#include "database/resultsstore.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

// Reads the stored counts of ResultsList and the audit trail for display, on a read-only
// connection of its own with a short busy timeout: the window's thread never waits long on it,
// and its reads never share a cursor with the writer. The file is never created.
// Who the rows and columns of the results grid are: each booth's ward (from VotersList) and the
// candidates' names by ward (from CandList). Read on a read-only connection of its own; a table
// that cannot be read leaves its part empty. A booth found in two wards has no ward here.
struct BoothDirectory
{
    QHash<QString, QString> wardOfBooth;                    // booth number as text -> its ward
    QHash<QString, QMap<qlonglong, QString>> namesByWard;   // ward -> candidate number -> name

    static BoothDirectory read(const QString &path);
};

class ResultsReader
{
public:
    using Row = ResultsStore::Row;
    static constexpr int BusyTimeoutMs = 50;

    ResultsReader();
    ~ResultsReader();
    ResultsReader(const ResultsReader &) = delete;
    ResultsReader &operator=(const ResultsReader &) = delete;

    // Opens the file; false when it cannot be read (lastError() says why).
    bool open(const QString &path);
    bool isOpen() const;
    QString lastError() const { return m_lastError; }

    // Every row in rowid order; nullopt when the table cannot be read.
    std::optional<std::vector<Row>> readAll();
    // One row by its rowid; nullopt when it is not there or cannot be read.
    std::optional<Row> readRow(qint64 rowid);
    // The audit trail in Seq order (empty without one); nullopt when it cannot be read.
    std::optional<std::vector<AuditRecord>> readAudit();

private:
    std::unique_ptr<ResultsStore> m_store;
    QString m_lastError;
};
