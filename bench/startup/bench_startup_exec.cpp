// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the program as users start it: from exec to the main window first exposed (the
// program prints "shown" and ends when KT_EXIT_WHEN_SHOWN is set), a sample database in the
// working folder and a settings folder of its own. Three settings, medians of N runs, interleaved:
//   offscreen           the offscreen platform, no session bus named
//   X, no session bus   a fresh Xvfb (1280x1024) per run, DBUS_SESSION_BUS_ADDRESS unset and no
//                       bus in XDG_RUNTIME_DIR: where the D-Bus library would autolaunch one
//   X, session bus      the same with a private session bus (dbus-daemon) named
//
//   kt-bench-startup-exec [--runs N] [--before PROGRAM]
//
// --before runs an earlier build of the program too (one that has KT_EXIT_WHEN_SHOWN).
#include "sampledb/sampledata.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <vector>

namespace {

// A process started and waited for; its own output is what is waited on, not a timer.
double startToShown(const QString &program, const QString &folder, const QProcessEnvironment &env, bool *ok)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer t;
    t.start();
    p.start(program, {});
    *ok = p.waitForStarted(10000);
    QByteArray seen;
    while (*ok && !seen.contains("shown\n")) {
        if (!p.waitForReadyRead(30000)) {
            *ok = false;
            break;
        }
        seen += p.readAllStandardOutput();
    }
    const double ms = t.nsecsElapsed() / 1e6;
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
    }
    return ms;
}

struct Display
{
    QProcess server;
    QString name;
    bool start(int number)
    {
        name = QStringLiteral(":%1").arg(number);
        server.start(QStringLiteral("Xvfb"),
                     {name, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!server.waitForStarted(5000))
            return false;
        // Ready once its socket is there.
        for (int i = 0; i < 500 && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)); ++i)
            QThread::msleep(10);
        return QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number));
    }
    ~Display()
    {
        server.terminate();
        server.waitForFinished(5000);
    }
};

}   // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    auto option = [&](const QString &name, const QString &fallback) {
        const qsizetype i = args.indexOf(name);
        return i > 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };
    const int runs = option(QStringLiteral("--runs"), QStringLiteral("3")).toInt();
    QList<QPair<QString, QString>> programs{{QStringLiteral("this build"), QStringLiteral(KT_PROGRAM)}};
    if (const QString before = option(QStringLiteral("--before"), QString()); !before.isEmpty())
        programs << qMakePair(QStringLiteral("before"), before);

    QTemporaryDir dir;
    SampleOptions sample;
    sample.voters = 1000;
    sample.candidates = 8;
    sample.booths = 4;
    QString error;
    if (writeSampleDatabase(dir.filePath(QStringLiteral("election1.mdb")), sample, &error) == SampleResult::Failed) {
        out << "cannot write the sample database: " << error << Qt::endl;
        return 1;
    }
    QDir(dir.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    base.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    base.remove(QStringLiteral("DISPLAY"));
    base.insert(QStringLiteral("HOME"), dir.path());
    base.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    base.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    base.insert(QStringLiteral("KT_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
    const bool haveX = !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
    const bool haveBus = !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty();

    // A private session bus for the third setting.
    QProcess bus;
    QString busAddress;
    if (haveBus) {
        bus.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (bus.waitForStarted(5000) && bus.waitForReadyRead(5000))
            busAddress = QString::fromLocal8Bit(bus.readLine()).trimmed();
    }

    const QStringList settings{QStringLiteral("offscreen"), QStringLiteral("X, no session bus"),
                               QStringLiteral("X, session bus")};
    QMap<QString, std::vector<double>> results;
    int display = 90 + int(QCoreApplication::applicationPid() % 50);
    for (int r = 0; r < runs; ++r) {
        for (const auto &[label, program] : programs) {
            for (const QString &setting : settings) {
                QProcessEnvironment env = base;
                std::unique_ptr<Display> x;
                if (setting == settings[0]) {
                    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
                } else {
                    if (!haveX || (setting == settings[2] && busAddress.isEmpty()))
                        continue;
                    // A fresh server each time: a bus autolaunched for one run would serve the next.
                    x = std::make_unique<Display>();
                    if (!x->start(display++))
                        continue;
                    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
                    env.insert(QStringLiteral("DISPLAY"), x->name);
                    if (setting == settings[2])
                        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
                }
                bool ok = false;
                const double ms = startToShown(program, dir.path(), env, &ok);
                if (!ok) {
                    out << label << ", " << setting << ": the window was not shown" << Qt::endl;
                    return 1;
                }
                results[label + QStringLiteral(": ") + setting].push_back(ms);
            }
        }
    }
    bus.terminate();
    bus.waitForFinished(5000);
    out << "exec to window shown, median of " << runs << " (ms); " << QThread::idealThreadCount() << " cores"
        << Qt::endl;
    for (auto it = results.begin(); it != results.end(); ++it) {
        std::vector<double> &v = it.value();
        std::sort(v.begin(), v.end());
        out << QStringLiteral("%1 %2").arg(it.key(), -36).arg(v[v.size() / 2], 9, 'f', 1) << Qt::endl;
    }
    return 0;
}
