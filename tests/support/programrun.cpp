// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/programrun.h"

#include <QProcess>

// Runs a program to its end within the time limit and collects its output; one that fails to start
// or overruns leaves exitCode at -1 and both texts empty.
ProgramRun runProgram(const QString &program, const QStringList &args, int timeoutMs)
{
    QProcess p;
    p.start(program, args);
    ProgramRun run;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}
