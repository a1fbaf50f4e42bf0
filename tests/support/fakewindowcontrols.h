#pragma once

#include "common/windowcontrols.h"

#include <QHash>
#include <QSet>

// The main window's controls as plain values, for tests of commands without widgets.
class FakeWindowControls : public WindowControls
{
public:
    void setCommandEnabled(const QString &name, bool enabled) override;
    bool commandEnabled(const QString &name) const override;
    void setCommandChecked(const QString &name, bool checked) override;
    bool commandChecked(const QString &name) const override;
    void setPanelText(const QString &key, const QString &text) override { panels[key] = text; }
    QString panelText(const QString &key) const override { return panels.value(key); }
    void showConnected(bool connected) override { connected_ = connected; }
    bool connectedShown() const override { return connected_; }
    void setCaption(const QString &caption) override { caption_ = caption; }
    QString caption() const override { return caption_; }
    void setBoxText(const QString &name, const QString &text) override { boxes[name] = text; }
    QString boxText(const QString &name) const override { return boxes.value(name); }
    void setGridVisible(const QString &name, bool visible) override { gridsShown[name] = visible; }
    bool gridVisible(const QString &name) const override { return gridsShown.value(name); }
    void setTimerInterval(const QString &name, int ms) override { intervals[name] = ms; }
    int timerInterval(const QString &name) const override { return intervals.value(name); }
    void setTimerEnabled(const QString &name, bool enabled) override;
    bool timerEnabled(const QString &name) const override { return timersOn.contains(name); }

    QSet<QString> disabled;   // commands are enabled unless listed here
    QSet<QString> checked;
    QHash<QString, QString> panels;
    QHash<QString, QString> boxes;
    QHash<QString, int> intervals;
    QHash<QString, bool> gridsShown;
    QSet<QString> timersOn;
    bool connected_ = false;
    QString caption_ = QStringLiteral("Kestrun Terminal");
};
