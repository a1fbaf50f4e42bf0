// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dataio/dataiocommands.h"

#include <QString>

class Prompter;
class QWidget;

// Database > Results Report...: the report in Qt's print preview (zoom, pages, Print... through
// the system's printers), with Export PDF..., Export CSV... and Export NIST JSON... in its tool bar.
class ReportViewer : public ReportViewerInterface
{
public:
    ReportViewer(Prompter &prompter, QString databasePath, QWidget *parent = nullptr);
    void show(const ResultsReport &report) override;

private:
    Prompter &m_prompter;
    QString m_databasePath;
    QWidget *m_parent;
};
