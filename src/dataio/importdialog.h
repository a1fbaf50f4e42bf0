// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dataio/dataiocommands.h"
#include "dataio/importpreview.h"

#include <QDialog>
#include <QEventLoop>

class Prompter;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;

// File > Import...: the source file (CSV/TSV or Access, with its delimiter, encoding or table),
// the target table, the column mapping (one choice per target column), replace or append, a
// preview of the first rows as they will be stored with each refused value marked and explained,
// then the progress with Cancel, the backup's name, and the refused rows with the choice to import
// the others (the list can be saved as CSV). Questions go through the prompter.
class ImportDialog : public QDialog, public ImportDialogInterface
{
    Q_OBJECT
public:
    explicit ImportDialog(Prompter &prompter, QWidget *parent = nullptr);

    // Sets the source as if it had been chosen with Browse... (tests, and a file given by the caller).
    void setSourceFile(const QString &path);
    ImportRequest currentRequest() const;

    bool choose(ImportRequest &request) override;
    void showBackup(const QString &path) override;
    bool progress(qint64 rowsRead, double fraction) override;
    bool acceptRefusals(const RefusalLog &refusals, qint64 importable) override;
    void finished(const ImportJob::Outcome &outcome) override;

protected:
    void reject() override;

private:
    void browse();
    void sourceOptionsChanged();
    void targetChanged();
    void refreshPreview();
    void saveRefused();

    Prompter &m_prompter;
    SourceSpec m_spec;
    QStringList m_sourceColumns;
    const RefusalLog *m_refusals = nullptr;
    QEventLoop *m_wait = nullptr;
    bool m_cancelRequested = false;
    bool m_running = false;

    QLineEdit *txtSource;
    QComboBox *cboDelimiter;
    QComboBox *cboEncoding;
    QComboBox *cboAccessTable;
    QComboBox *cboTarget;
    QRadioButton *optReplace;
    QRadioButton *optAppend;
    QTableWidget *grdMapping;
    QTableWidget *grdPreview;
    QLabel *lblStatus;
    QLabel *lblBackup;
    QProgressBar *prgImport;
    QListWidget *lstRefused;
    QPushButton *cmdSaveRefused;
    QPushButton *cmdImportOthers;
    QPushButton *cmdImport;
    QPushButton *cmdCancel;
};
