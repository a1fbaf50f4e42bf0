// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <stdexcept>

// The one failure type of the platform-like layers (serial port, recordsets, files).
// It carries the text that the operator is shown in the warning box.
class OperationError : public std::runtime_error
{
public:
    explicit OperationError(const QString &message, int code = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_code(code)
    {}
    QString message() const { return m_message; }
    int code() const { return m_code; }

private:
    QString m_message;
    int m_code;
};

// Reading a field when the recordset has no current record (empty table, or moved past the end).
class NoCurrentRecordError : public OperationError
{
public:
    static constexpr int Code = 3021;
    NoCurrentRecordError() : OperationError(QStringLiteral("No current record."), Code) {}
};
