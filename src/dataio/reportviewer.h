// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dataio/dataiocommands.h"

#include <QString>
#include <functional>

class Prompter;
class QWidget;

// Database > Results Report...: the report in Qt's print preview (zoom, pages, Print... through
// the system's printers), with Export PDF..., Export CSV... and Export NIST JSON... in its tool bar.
// The preview opens large, its pages fitted to its width, and does not wait: the window goes on
// while it is open. What an export wrote is said through `said` (the window's status bar).
class ReportViewer : public ReportViewerInterface
{
public:
    ReportViewer(Prompter &prompter, QString databasePath, QWidget *parent = nullptr,
                 std::function<void(const QString &)> said = {});
    void show(const ResultsReport &report) override;

private:
    Prompter &m_prompter;
    QString m_databasePath;
    QWidget *m_parent;
    std::function<void(const QString &)> m_said;
};
