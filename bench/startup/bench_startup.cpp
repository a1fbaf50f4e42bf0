// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up time of the main window (construction, restore, database opening, first show) with a
// sample database of 1 voter and of 1,000,000 voters. The two figures should be about equal:
// opening the tables only positions a streaming cursor on their first record.
#include "app/mainwindow.h"
#include "config/settingsstore.h"
#include "sampledb/sampledata.h"
#include "support/fakeclock.h"
#include "support/scriptedprompter.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QTemporaryDir *g_dir = nullptr;

QString database(int voters)
{
    const QString path = g_dir->filePath(QStringLiteral("voters-%1.mdb").arg(voters));
    if (!QFile::exists(path)) {
        SampleOptions options;
        options.voters = voters;
        options.candidates = 8;
        options.booths = 4;
        QString error;
        if (writeSampleDatabase(path, options, &error) == SampleResult::Failed)
            qFatal("cannot write the sample database: %s", qPrintable(error));
    }
    return path;
}

void BM_StartUpToShown(benchmark::State &state)
{
    const QString db = database(int(state.range(0)));
    SettingsStore settings(g_dir->filePath(QStringLiteral("settings.ini")));
    for (auto _ : state) {
        ScriptedPrompter prompter;
        FakeClock clock;
        MainWindow::Services services;
        services.prompter = &prompter;
        services.clock = &clock;
        services.settings = &settings;
        services.databasePath = db;
        MainWindow window(std::move(services));
        window.showMaximized();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window.isVisible());
        state.PauseTiming();
        window.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpToShown)->Arg(1)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}   // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
