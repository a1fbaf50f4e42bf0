// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/numberreading.h"

#include "common/errors.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The leading number of text (blanks already removed), in the C locale's form for strtod.
QByteArray leadingNumber(const QString &text)
{
    QByteArray out;
    int i = 0;
    const int n = text.size();
    auto at = [&](int k) -> char {
        if (k >= n)
            return '\0';
        const QChar c = text.at(k);
        return c.unicode() < 128 ? char(c.unicode()) : '\x7f';
    };

    if (at(i) == '+' || at(i) == '-')
        out += at(i++);
    bool digits = false;
    while (isAsciiDigit(at(i))) {
        out += at(i++);
        digits = true;
    }
    if (at(i) == '.') {
        out += at(i++);
        while (isAsciiDigit(at(i))) {
            out += at(i++);
            digits = true;
        }
    }
    if (!digits)
        return {};
    // An exponent counts only when digits follow it ("1e" and "1e+" read as 1).
    if (at(i) == 'e' || at(i) == 'E') {
        int k = i + 1;
        QByteArray exponent("e");
        if (at(k) == '+' || at(k) == '-')
            exponent += at(k++);
        if (isAsciiDigit(at(k))) {
            while (isAsciiDigit(at(k)))
                exponent += at(k++);
            out += exponent;
        }
    }
    return out;
}

double roundHalfToEven(double x)
{
    const double lower = std::floor(x);
    const double diff = x - lower;
    if (diff < 0.5)
        return lower;
    if (diff > 0.5)
        return lower + 1.0;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

}   // namespace

qint16 readNumber16(const QString &answer)
{
    QString compact;
    compact.reserve(answer.size());
    for (const QChar c : answer) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            compact += c;
    }

    const QByteArray number = leadingNumber(compact);
    double value = 0.0;
    if (!number.isEmpty()) {
        // The C locale: the decimal point is "." whatever the operator's locale. A conversion
        // that overflows gives an infinity (caught below); one that underflows reads as 0.
        bool ok = false;
        value = QLocale::c().toDouble(QLatin1String(number), &ok);
        if (!ok && !std::isinf(value))
            value = 0.0;
    }
    const double rounded = roundHalfToEven(value);
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<qint16>::min()
        || rounded > std::numeric_limits<qint16>::max())
        throw OperationError(QStringLiteral("Overflow"), 6);
    return qint16(rounded);
}
