// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/recordset.h"

#include "common/errors.h"

MemoryRecordset::MemoryRecordset(QList<QVariantList> rows) : m_rows(std::move(rows)) {}

QVariant MemoryRecordset::field(int ordinal) const
{
    if (m_pos >= m_rows.size())
        throw NoCurrentRecordError();
    // A column the row does not have reads as null, as a column holding no value would.
    return m_rows.at(m_pos).value(ordinal);
}

void MemoryRecordset::moveNext()
{
    // Past the end the recordset stays past the end: nothing ever moves it back.
    if (m_pos < m_rows.size())
        ++m_pos;
}

bool MemoryRecordset::eof() const
{
    return m_pos >= m_rows.size();
}
