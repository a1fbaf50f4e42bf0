// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// A program run to its end: how it ended and what it printed.
struct ProgramRun
{
    int exitCode = -1;   // -1: it crashed or did not end in time
    QString out;
    QString err;
};

ProgramRun runProgram(const QString &program, const QStringList &args, int timeoutMs = 30000);
