// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

// Numbers and durations as the status texts show them, the same on every system:
// "1,120,000"; "4.9 s", "5 min 12 s", "2 h 05 min".
namespace DisplayText {

QString number(qint64 value);
QString duration(qint64 ms);

}   // namespace DisplayText
