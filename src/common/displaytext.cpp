// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/displaytext.h"

#include <QLocale>

namespace DisplayText {

QString number(qint64 value)
{
    // The program's texts are English: group by thousands with commas whatever the system's locale.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(value);
}

QString duration(qint64 ms)
{
    if (ms < 0)
        ms = 0;
    if (ms < 60000)
        return QStringLiteral("%1 s").arg(double(ms) / 1000.0, 0, 'f', 1);
    const qint64 s = (ms + 500) / 1000;
    if (s < 3600)
        return QStringLiteral("%1 min %2 s").arg(s / 60).arg(s % 60);
    return QStringLiteral("%1 h %2 min").arg(s / 3600).arg((s / 60) % 60, 2, 10, QLatin1Char('0'));
}

}   // namespace DisplayText
