// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QVariant>
#include <memory>

// A forward-only cursor over one table, in table order. Its current record persists between
// serial events; the exchanges only move it forward. moveFirst() is the operator's command to
// load the next unit from the start.
class Recordset
{
public:
    virtual ~Recordset() = default;
    // The value of a column of the current record; throws NoCurrentRecordError when there is none.
    virtual QVariant field(int ordinal) const = 0;
    // The next record becomes current. Past the last record, eof() is true.
    virtual void moveNext() = 0;
    // True once moveNext() has left the last record, and from the start for an empty table.
    virtual bool eof() const = 0;
    // The first record becomes current again (none for an empty table).
    virtual void moveFirst() = 0;
};

// Rows held in memory: tests, and the stand-in for a table that cannot be read.
class MemoryRecordset : public Recordset
{
public:
    explicit MemoryRecordset(QList<QVariantList> rows = {});
    QVariant field(int ordinal) const override;
    void moveNext() override;
    bool eof() const override;
    void moveFirst() override { m_pos = 0; }

private:
    QList<QVariantList> m_rows;
    qsizetype m_pos = 0;
};
