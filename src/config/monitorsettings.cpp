// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/monitorsettings.h"

#include "config/settingsstore.h"

namespace {
const QString kVisible = QStringLiteral("Visible");
const QString kHeight = QStringLiteral("Height");
}   // namespace

MonitorSettings MonitorSettings::load(const SettingsStore &store)
{
    MonitorSettings s;
    // Only "False", in any letter case, hides the pane; other text, the empty one included, shows
    // it.
    s.visible = store.value(section(), kVisible).compare(QLatin1String("False"), Qt::CaseInsensitive) != 0;
    bool read = false;
    const int height = store.value(section(), kHeight).toInt(&read);
    // Text that is no number, zero and negatives all become 0: "240" loads as 240, "-5" as 0.
    s.height = read && height > 0 ? height : 0;
    return s;
}

bool MonitorSettings::saveVisible(SettingsStore &store, bool visible)
{
    return store.setValue(section(), kVisible, visible ? QStringLiteral("True") : QStringLiteral("False"));
}

bool MonitorSettings::saveHeight(SettingsStore &store, int height)
{
    // Stored unchecked; load() is what turns a height below 1 into 0.
    return store.setValue(section(), kHeight, QString::number(height));
}
