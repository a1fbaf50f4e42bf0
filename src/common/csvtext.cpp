// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/csvtext.h"

#include <QRegularExpression>

namespace {

// Turns values into delimited text in three layers: csvLine() joins what csvField() returns, and
// csvField() first passes its value through csvNeutralized(). The number test here exempts signed
// numbers from the apostrophe.
bool isNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    return number.match(text).hasMatch();
}

}   // namespace

QString csvNeutralized(const QString &text)
{
    if (text.isEmpty())
        return text;
    const QChar first = text.front();
    const bool formulaStart = first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-')
        || first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r');
    // "-5" passes as a number, but "-5+2" does not match the pattern and becomes "'-5+2".
    if (!formulaStart || isNumber(text))
        return text;
    return QLatin1Char('\'') + text;
}

QString csvField(const QString &value, QChar delimiter)
{
    // Neutralizing comes before quoting so that the apostrophe lands inside the quotes: "=A1,B1"
    // is written as "'=A1,B1" with the quotes around it.
    const QString text = csvNeutralized(value);
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    const bool quote = text.contains(delimiter) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\r'))
        || text.contains(QLatin1Char('\n')) || (!text.isEmpty() && (blank(text.front()) || blank(text.back())));
    if (!quote)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Empty fields keep their place: a, an empty text and b give "a,,b".
QString csvLine(const QStringList &fields, QChar delimiter)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += delimiter;
        line += csvField(fields.at(i), delimiter);
    }
    return line;
}
