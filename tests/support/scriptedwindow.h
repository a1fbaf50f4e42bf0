// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/mainwindow.h"
#include "config/settingsstore.h"
#include "support/scriptedprompter.h"

#include <QTemporaryDir>
#include <functional>
#include <memory>

// The real main window on a given serial device and database, with the operator's questions
// scripted and a settings store of its own in a temporary folder: for end-to-end tests and the
// benchmarks that run the window (they link kt_window). prepare() may add settings before the
// window starts and reads them.
struct ScriptedWindow
{
    ScriptedWindow(const QString &device, const QString &databasePath,
                   const std::function<void(SettingsStore &)> &prepare = {})
        : settings(dir.filePath(QStringLiteral("settings.ini")))
    {
        settings.setValue(QStringLiteral("Ports"), QStringLiteral("Com1"), device);
        if (prepare)
            prepare(settings);
        MainWindow::Services services;
        services.prompter = &prompter;
        services.settings = &settings;
        services.databasePath = databasePath;
        window = std::make_unique<MainWindow>(std::move(services));
    }

    QTemporaryDir dir;
    SettingsStore settings;
    ScriptedPrompter prompter;
    std::unique_ptr<MainWindow> window;
};
