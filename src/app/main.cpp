// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commandline.h"
#include "app/mainwindow.h"
#include "app/shownprobe.h"
#include "common/language.h"
#include "common/sessionbus.h"
#include "common/version.h"
#include "config/settingsstore.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication::setApplicationName(QStringLiteral("Kestrun Terminal"));
    QApplication::setApplicationVersion(QStringLiteral(KT_VERSION));
    // --help, --version and most usage errors need no display: answered before the window's
    // application starts (by an application without one, for the catalogue of the language).
    {
        QCoreApplication core(argc, argv);
        Language::install(SettingsStore().language());
        if (const CommandLine early = CommandLine::parse(CommandLine::arguments(argc, argv));
            early.endsBeforeApplication())
            return early.finish();
    }
    SessionBus::avoidAutolaunch();
    QApplication app(argc, argv);
    // The language chosen in View > Language, or the system's.
    Language::install(SettingsStore().language());
    const CommandLine commandLine = CommandLine::parse(QApplication::arguments());
    if (commandLine.outcome() != CommandLine::Outcome::Run)
        return commandLine.finish();
    MainWindow::Services services;
    services.databasePath = commandLine.enterWorkingFolder();
    MainWindow window(std::move(services));
    window.showMaximized();
    if (ShownProbe::requested())
        ShownProbe::watch(&window);
    return app.exec();
}
