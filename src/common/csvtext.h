// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// A text made safe for a spreadsheet: one that begins with "=", "+", "-", "@", a tab or a CR
// would be read as a formula (or lose its first character), so it gets a leading "'" that makes
// the spreadsheet show it as text. A number ("-5", "+3", "-2.5", "1e-3") is left as it is, so
// numbers stay numbers.
QString csvNeutralized(const QString &text);

// One field of a delimited text line as RFC 4180 writes it, neutralized as above: quoted (with
// its quotes doubled) when it holds the delimiter, a quote, a line end, or starts or ends with a
// blank (readers drop blanks around an unquoted field); as it is otherwise. Every CSV file the
// program and its tools write goes through it.
QString csvField(const QString &text, QChar delimiter = QLatin1Char(','));

// The fields joined into one line, without a line end.
QString csvLine(const QStringList &fields, QChar delimiter = QLatin1Char(','));
