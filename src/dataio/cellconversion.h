// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/bulkwriter.h"
#include "dataio/importtarget.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QVariant>

// A value read from a source: the text of a delimited file's field (UTF-8), or a typed value of
// an Access table.
struct SourceValue
{
    enum Kind : unsigned char {
        Null,
        Text,
        Integer,
        Real,
        DateTime,
        Boolean
    };
    Kind kind = Null;
    QByteArrayView text;   // Text: UTF-8, borrowed
    qint64 integer = 0;    // Integer, Boolean (0 or 1)
    double real = 0;
    QDateTime when;

    static SourceValue fromText(QByteArrayView utf8)
    {
        SourceValue v;
        v.kind = Text;
        v.text = utf8;
        return v;
    }
    // Typed values of an Access table; texts are kept in *storage (one entry per value).
    static SourceValue fromVariant(const QVariant &value, QByteArray &storage);
};

// Why a value cannot be stored (the row is refused), or what the operator should know about it
// (a warning: it is stored).
enum class CellIssue : unsigned char {
    None,
    // refusals
    Empty,        // empty where a value is required
    NotANumber,   // not a whole number where the column is numeric
    NotACount,    // not a count from 0 to 32767
    NotUtf8,      // bytes that are not UTF-8 text in a file read as UTF-8
    // warnings
    TooLong,         // longer than the unit's field: the reply goes out whole
    NotInCodePage,   // characters that the line cannot carry: they go out as "?"
};

namespace CellConversion {

inline bool refuses(CellIssue issue)
{
    return issue >= CellIssue::Empty && issue <= CellIssue::NotUtf8;
}
inline bool warns(CellIssue issue)
{
    return issue >= CellIssue::TooLong;
}

// Converts the value for the column. *scratch holds any text made here (it must outlive the
// returned value's use). The value is stored only when the issue is not a refusal.
BulkValue convert(const SourceValue &value, const TargetColumn &column, CellIssue *issue, QByteArray *scratch);

// The value a column with no source gets.
BulkValue unmapped(const TargetColumn &column);

// The stored value as the preview shows it ("" for null).
QString displayText(const BulkValue &value);

// "WardNo: not a whole number ("7a")", "FName: 17 characters, the unit's field has 15 ..."
QString describe(CellIssue issue, const TargetColumn &column, const SourceValue &value);

// The characters of UTF-8 text.
int characterCount(QByteArrayView utf8);

}   // namespace CellConversion
