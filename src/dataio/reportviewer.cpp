// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/reportviewer.h"

#include "dataio/reportdocument.h"

#include <QAction>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

ReportViewer::ReportViewer(Prompter &prompter, QString databasePath, QWidget *parent)
    : m_prompter(prompter), m_databasePath(std::move(databasePath)), m_parent(parent)
{}

void ReportViewer::show(const ResultsReport &report)
{
    ReportDocument document(report);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    QPrintPreviewDialog preview(&printer, m_parent);
    preview.setObjectName(QStringLiteral("frmResultsReport"));
    preview.setWindowTitle(QStringLiteral("Results Report"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&document](QPrinter *p) { document.print(*p); });
    if (auto *bar = preview.findChild<QToolBar *>()) {
        bar->addSeparator();
        QAction *pdf = bar->addAction(QStringLiteral("Export PDF..."));
        pdf->setObjectName(QStringLiteral("cmdExportPdf"));
        QObject::connect(pdf, &QAction::triggered, &preview,
                         [&] { exportReportPdf(m_prompter, report, m_databasePath); });
        QAction *csv = bar->addAction(QStringLiteral("Export CSV..."));
        csv->setObjectName(QStringLiteral("cmdExportCsv"));
        QObject::connect(csv, &QAction::triggered, &preview,
                         [&] { exportReportCsv(m_prompter, report, m_databasePath); });
        QAction *nist = bar->addAction(QStringLiteral("Export NIST JSON..."));
        nist->setObjectName(QStringLiteral("cmdExportNist"));
        QObject::connect(nist, &QAction::triggered, &preview,
                         [&] { exportResultsNistJson(m_prompter, m_databasePath); });
    }
    preview.exec();
}
