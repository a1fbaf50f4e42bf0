// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/resultsreader.h"

#include "common/errors.h"

ResultsReader::ResultsReader() = default;
ResultsReader::~ResultsReader() = default;

bool ResultsReader::open(const QString &path)
{
    m_store = std::make_unique<ResultsStore>(path, ResultsStore::Access::ReadOnly);
    m_store->setBusyTimeout(BusyTimeoutMs);
    try {
        m_store->open();
    } catch (const OperationError &e) {
        m_lastError = e.message();
        m_store.reset();
        return false;
    }
    return true;
}

bool ResultsReader::isOpen() const
{
    return m_store && m_store->isOpen();
}

std::optional<std::vector<ResultsReader::Row>> ResultsReader::readAll()
{
    if (!isOpen())
        return std::nullopt;
    try {
        return m_store->readAllRows();
    } catch (const OperationError &e) {
        m_lastError = e.message();
        return std::nullopt;
    }
}

std::optional<ResultsReader::Row> ResultsReader::readRow(qint64 rowid)
{
    if (!isOpen())
        return std::nullopt;
    try {
        return m_store->readRow(rowid);
    } catch (const OperationError &e) {
        m_lastError = e.message();
        return std::nullopt;
    }
}

std::optional<std::vector<AuditRecord>> ResultsReader::readAudit()
{
    if (!isOpen())
        return std::nullopt;
    try {
        return m_store->readAudit();
    } catch (const OperationError &e) {
        m_lastError = e.message();
        return std::nullopt;
    }
}
