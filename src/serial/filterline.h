// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Applies backspaces to one received chunk and removes its line feeds and carriage returns.
// *lineIncomplete becomes false when the chunk held at least one carriage return (after the
// backspaces were applied: a backspace right behind a CR deletes it).
QString FilterLine(QString &chunk, bool *lineIncomplete);
