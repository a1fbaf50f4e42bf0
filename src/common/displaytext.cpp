// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/displaytext.h"

#include "common/language.h"

#include <QCoreApplication>
#include <QLocale>

namespace DisplayText {

QString number(qint64 value)
{
    // In English grouped by thousands with commas whatever the system's locale; in Hindi and
    // Marathi as their locale writes numbers (lakhs and crores, Marathi in Devanagari digits).
    return Language::displayLocale().toString(value);
}

QString duration(qint64 ms)
{
    if (ms < 0)
        ms = 0;
    if (ms < 60000)
        return QCoreApplication::translate("DisplayText", "%1 s")
            .arg(Language::displayLocale().toString(double(ms) / 1000.0, 'f', 1));
    const qint64 s = (ms + 500) / 1000;
    const QLocale locale = Language::displayLocale();
    if (s < 3600)
        return QCoreApplication::translate("DisplayText", "%1 min %2 s")
            .arg(locale.toString(s / 60), locale.toString(s % 60));
    QString minutes = locale.toString((s / 60) % 60);
    if ((s / 60) % 60 < 10)
        minutes.prepend(locale.zeroDigit());
    return QCoreApplication::translate("DisplayText", "%1 h %2 min").arg(locale.toString(s / 3600), minutes);
}

}   // namespace DisplayText
