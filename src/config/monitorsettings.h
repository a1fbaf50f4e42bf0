// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class SettingsStore;

// The monitor pane as the user left it: the [Monitor] keys of the settings store. Visible is
// "True" or "False" (the pane is shown unless it says "False"); Height is the pane's height in
// pixels, written at shutdown while the pane is shown.
struct MonitorSettings
{
    bool visible = true;
    int height = 0;   // 0: none stored, the window's own

    static MonitorSettings load(const SettingsStore &store);
    // Each written when it changes: the visibility by the View menu, the height at shutdown.
    // False when the file could not be written.
    static bool saveVisible(SettingsStore &store, bool visible);
    static bool saveHeight(SettingsStore &store, int height);
    static QString section() { return QStringLiteral("Monitor"); }
};
