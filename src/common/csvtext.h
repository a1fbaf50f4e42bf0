// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// One field of a delimited text line as RFC 4180 writes it: quoted (with its quotes doubled) when it
// holds the delimiter, a quote, a line end, or starts or ends with a blank (readers drop blanks
// around an unquoted field); as it is otherwise.
QString csvField(const QString &text, QChar delimiter = QLatin1Char(','));

// The fields joined into one line, without a line end.
QString csvLine(const QStringList &fields, QChar delimiter = QLatin1Char(','));
