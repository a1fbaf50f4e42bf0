// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>

// The text form of a column value, as it is shown, counted for padding and sent in a reply.
//
//   integers (and yes/no values)  plain decimal, with a leading '-' when negative; true is "1",
//                                 false "0" (SQLite keeps yes/no columns as 0 and 1, so the same
//                                 value reads the same whichever way it was stored)
//   reals                         the shortest decimal text that reads back as the same number,
//                                 without an exponent from 1e-6 up to 1e21 ("2.5", "30", "0.1"),
//                                 with one outside that range ("1e+21"); "nan", "inf", "-inf"
//   text (dates included)         the stored text, unchanged; SQLite keeps dates as text
//   date / date-time values       ISO 8601 ("1990-01-31", "1990-01-31T08:30:00")
//   binary                        its bytes read as Windows-1252 text, as the line would carry them
//   null                          the empty text
//
// Carriage returns, line feeds and backspaces inside a value become spaces: the unit's echo
// passes through the receive path, which ends a line at a CR and removes LF and BS, so a value
// holding one could never be echoed back. The character count (and so the padding) is unchanged.
namespace ValueText {

QString fromVariant(const QVariant &value);

// Replaces CR, LF and BS by spaces; every other character is kept.
QString lineSafe(QString text);

}   // namespace ValueText
