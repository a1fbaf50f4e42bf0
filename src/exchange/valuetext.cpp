// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/valuetext.h"

#include "common/ansicodec.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace {

// Turns a column value into one line of text, choosing the form by the type the variant holds.
// Reals get their own formatter, and binary values are decoded to text first. Results that could
// hold a line break or backspace pass last through a one-for-one replacement, which keeps their
// length.
QString realText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("nan");
    if (std::isinf(d))
        return d < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // Zero lies below the 1e-6 limit, so without this case it would take the exponent format,
    // which keeps the sign of -0.
    if (d == 0)
        return QStringLiteral("0");   // -0 as well
    const double magnitude = std::fabs(d);
    // The upper limit is exclusive: 30.0 gives "30", but 1e21 itself takes 'g' and gives "1e+21".
    const char format = (magnitude >= 1e-6 && magnitude < 1e21) ? 'f' : 'g';
    return QString::number(d, format, QLocale::FloatingPointShortest);
}

}   // namespace

namespace ValueText {

QString fromVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();

    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar: return QString::number(value.toLongLong());
    // Kept apart from the signed types, so that values above the signed 64-bit maximum don't turn
    // negative.
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar: return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: return lineSafe(realText(value.toDouble()));
    case QMetaType::QString: return lineSafe(value.toString());
    case QMetaType::QDate: return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: return value.toDateTime().toString(Qt::ISODate);
    case QMetaType::QTime: return value.toTime().toString(Qt::ISODate);
    case QMetaType::QByteArray: return lineSafe(AnsiCodec::toText(value.toByteArray()));
    default: return lineSafe(value.toString());
    }
}

QString lineSafe(QString text)
{
    // Scan before writing, so that the usual value (nothing to replace) is never copied.
    const auto isBreak = [](QChar c) {
        const char16_t u = c.unicode();
        return u == 13 || u == 10 || u == 8;
    };
    const QChar *begin = text.constData();
    const QChar *end = begin + text.size();
    const QChar *first = std::find_if(begin, end, isBreak);
    if (first == end)
        return text;
    // Goes by index because the first write may detach the string's buffer, leaving the scan's
    // pointers on the old one.
    for (qsizetype i = first - begin; i < text.size(); ++i) {
        if (isBreak(text.at(i)))
            text[i] = QLatin1Char(' ');
    }
    return text;
}

}   // namespace ValueText
