// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/cellconversion.h"

#include "common/ansicodec.h"
#include "exchange/valuetext.h"

#include <cmath>

namespace {

// Turns a value read from a source into the value stored for a target column, together with at
// most one issue that either refuses it or warns about it. Typed values first become a SourceValue
// through fromVariant(); convert() then checks emptiness, encoding, number and range, or length
// and code page, in that order. describe() words the issue afterwards from the same column and
// source value. Texts are passed as borrowed views, so the buffers behind them must stay alive and
// unchanged while the values are used.
bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes) {
        if (uchar(c) >= 0x80)
            return false;
    }
    return true;
}

QString sourceText(const SourceValue &value)
{
    switch (value.kind) {
    case SourceValue::Null: return QString();
    case SourceValue::Text: return QString::fromUtf8(value.text);
    case SourceValue::Integer:
    case SourceValue::Boolean: return QString::number(value.integer);
    case SourceValue::Real: return ValueText::fromVariant(value.real);
    case SourceValue::DateTime:
        // A time of exactly midnight is taken as a plain date: 2024-05-01 00:00:00 becomes
        // "2024-05-01".
        return value.when.time() == QTime(0, 0) ? value.when.date().toString(Qt::ISODate)
                                                : value.when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return QString();
}

}   // namespace

// For texts the result points into storage, so each value needs a buffer of its own that is left
// alone while the value is in use. Other kinds leave storage untouched.
SourceValue SourceValue::fromVariant(const QVariant &value, QByteArray &storage)
{
    SourceValue v;
    if (!value.isValid() || value.isNull())
        return v;
    switch (value.typeId()) {
    case QMetaType::Bool:
        v.kind = Boolean;
        v.integer = value.toBool() ? 1 : 0;
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        v.kind = Integer;
        v.integer = value.toLongLong();
        break;
    case QMetaType::Double:
        v.kind = Real;
        v.real = value.toDouble();
        break;
    case QMetaType::QDateTime:
        v.kind = DateTime;
        v.when = value.toDateTime();
        break;
    // Types without a case of their own are carried as their string form, and convert() then
    // judges them like a field of a text file.
    default:
        storage = value.toString().toUtf8();
        v.kind = Text;
        v.text = storage;
        break;
    }
    return v;
}

namespace CellConversion {

int characterCount(QByteArrayView utf8)
{
    int n = 0;
    // Bytes of the form 10xxxxxx continue a character and are not counted: "é" is the two bytes C3
    // A9 and counts as 1.
    for (char c : utf8)
        n += (uchar(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

BulkValue unmapped(const TargetColumn &column)
{
    if (column.whenUnmapped.isValid() && !column.whenUnmapped.isNull())
        return BulkValue::fromInteger(column.whenUnmapped.toLongLong());
    return BulkValue::null();
}

BulkValue convert(const SourceValue &value, const TargetColumn &column, CellIssue *issue, QByteArray *scratch)
{
    *issue = CellIssue::None;
    const bool numeric = column.kind != TargetColumn::Kind::Text;
    const bool empty =
        value.kind == SourceValue::Null || (value.kind == SourceValue::Text && value.text.trimmed().isEmpty());
    // A blank is null in a numeric column, and an issue only where a value is required. A blank
    // text for an optional text column passes on and is stored with its spaces.
    if (empty && (column.required || numeric)) {
        if (column.required)
            *issue = CellIssue::Empty;
        return BulkValue::null();
    }
    // The ASCII test comes first because pure ASCII is valid UTF-8 already, which spares most of
    // the checking for plain fields.
    if (value.kind == SourceValue::Text && !isAscii(value.text) && !value.text.isValidUtf8()) {
        *issue = CellIssue::NotUtf8;
        return BulkValue::null();
    }

    if (numeric) {
        qint64 number = 0;
        bool ok = false;
        switch (value.kind) {
        // The whole trimmed text must be a number: " 12 " gives 12, while "7a", "1.0" and a number
        // too large for 64 bits leave ok false.
        case SourceValue::Text: number = value.text.trimmed().toLongLong(&ok); break;
        case SourceValue::Integer:
        case SourceValue::Boolean:
            number = value.integer;
            ok = true;
            break;
        case SourceValue::Real:
            // Below 9.0e15 a double still holds each whole number exactly, so the cast loses
            // nothing: 7.0 gives 7, and 7.5 is refused.
            ok = std::isfinite(value.real) && value.real == std::trunc(value.real) && std::fabs(value.real) < 9.0e15;
            number = ok ? qint64(value.real) : 0;
            break;
        // A date and time ends here with ok still false and is refused as not a number.
        default: break;
        }
        if (!ok) {
            *issue = CellIssue::NotANumber;
            return BulkValue::null();
        }
        // Only a Count column has this range; other numeric columns take the number as it is.
        if (column.kind == TargetColumn::Kind::Count && (number < 0 || number > 32767)) {
            *issue = CellIssue::NotACount;
            return BulkValue::null();
        }
        return BulkValue::fromInteger(number);
    }

    // A text column.
    QByteArrayView text;
    if (value.kind == SourceValue::Text) {
        text = value.text;
    } else if (value.kind == SourceValue::Null) {
        return BulkValue::null();
    } else {
        *scratch = sourceText(value).toUtf8();
        text = *scratch;
    }
    // A text never has more characters than bytes, so characters are counted only when the bytes
    // exceed the width. With a width of 15, 16 bytes holding two "é" are 14 characters and fit. A
    // width of 0 sets no limit. A text that is too long is not tested for the code page, as one
    // issue is reported per value.
    if (column.width > 0 && text.size() > column.width && characterCount(text) > column.width)
        *issue = CellIssue::TooLong;
    else if (!isAscii(text) && !AnsiCodec::canEncode(QString::fromUtf8(text)))
        *issue = CellIssue::NotInCodePage;
    // Both warnings arrive here too: the text is handed on whole, not cut to the width.
    return BulkValue::fromUtf8(text.data(), int(text.size()));
}

QString displayText(const BulkValue &value)
{
    switch (value.kind) {
    case BulkValue::Null: return QString();
    case BulkValue::Integer: return QString::number(value.integer);
    case BulkValue::Real: return ValueText::fromVariant(value.real);
    case BulkValue::Text: return QString::fromUtf8(value.text, value.size);
    }
    return QString();
}

QString describe(CellIssue issue, const TargetColumn &column, const SourceValue &value)
{
    const QString shown = sourceText(value);
    switch (issue) {
    case CellIssue::None: return QString();
    case CellIssue::Empty: return QStringLiteral("%1: empty, a value is required").arg(column.name);
    case CellIssue::NotANumber: return QStringLiteral("%1: not a whole number (\"%2\")").arg(column.name, shown);
    case CellIssue::NotACount:
        return QStringLiteral("%1: not a count from 0 to 32767 (\"%2\")").arg(column.name, shown);
    case CellIssue::NotUtf8: return QStringLiteral("%1: not UTF-8 text (is the file Windows-1252?)").arg(column.name);
    case CellIssue::TooLong:
        // The length is in characters for a text, as in convert(), and otherwise that of the form
        // shown to the operator.
        return QStringLiteral("%1: %2 characters, longer than the unit's field of %3 (the reply goes out whole)")
            .arg(column.name,
                 QString::number(value.kind == SourceValue::Text ? characterCount(value.text) : int(shown.size())),
                 QString::number(column.width));
    case CellIssue::NotInCodePage:
        return QStringLiteral("%1: characters that the line cannot carry go out as \"?\"").arg(column.name);
    }
    return QString();
}

}   // namespace CellConversion
