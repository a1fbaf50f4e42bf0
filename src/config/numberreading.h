// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

// Reads the whole number an operator typed into a line-control input box.
//
// Blanks, tabs and line feeds anywhere in the answer are ignored. The number at the start of what
// remains (an optional sign, digits, a decimal point and an exponent) is read as far as it goes and
// ends at the first character that cannot continue it; an answer that does not start with a
// number reads as 0. The value is rounded to the nearest whole number, a half going to the even
// neighbour, and must fit a signed 16-bit integer: otherwise OperationError "Overflow" is thrown.
qint16 readNumber16(const QString &answer);
