// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dataio/dataiocommands.h"
#include "dataio/importpreview.h"

#include <QDialog>

class Prompter;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;

// File > Import...: the source file (CSV/TSV or Access, with its delimiter, encoding or table;
// typed or chosen with Browse...), the target table, the column mapping (one choice per target
// column, the columns without a source named), replace or append, a preview of the first rows as
// they will be stored with each refused value marked and explained, then the progress with
// Cancel, the backup's name, and the refused rows with the choice to import the others (the list
// can be saved as CSV). Questions go through the prompter.
//
// Nothing here waits: the source is read for the preview on a thread of its own (an Access file
// by the Access reader, which may take until its limits on a damaged file), the import runs on
// the command's thread, and the dialog is shown window-modal and returns at once.
class ImportDialog : public QDialog, public ImportDialogInterface
{
    Q_OBJECT
public:
    explicit ImportDialog(Prompter &prompter, QWidget *parent = nullptr);

    // Sets the source as if it had been chosen with Browse... (tests, and a typed path). The
    // file is read in the background; sourceRead() follows.
    void setSourceFile(const QString &path);
    ImportRequest currentRequest() const;
    // True while the source or its preview is being read.
    bool reading() const { return m_reading > 0; }

    void openChoices(const QString &databasePath, Handlers handlers) override;
    void importRefused(const QString &why) override;
    void showBackup(const QString &path) override;
    void showProgress(qint64 rowsRead, double fraction) override;
    void askRefusals(const RefusalLog &refusals, qint64 importable) override;
    void finished(const ImportJob::Outcome &outcome) override;

signals:
    // The source was read (its kind, delimiter or tables are shown) and its preview is up to date.
    void previewShown();

protected:
    void reject() override;

private:
    struct Inspection;
    void browse();
    void sourceRead(const QString &path, const Inspection &inspection);
    void sourceOptionsChanged();
    void targetChanged();
    void refreshPreview();
    void previewRead(const ImportPreview &preview);
    void startImport();
    void saveRefused();
    void setChoicesEnabled(bool enabled);

    Prompter &m_prompter;
    Handlers m_handlers;
    SourceSpec m_spec;
    QStringList m_sourceColumns;
    const RefusalLog *m_refusals = nullptr;
    bool m_running = false;
    int m_reading = 0;
    quint64 m_previewGeneration = 0;
    quint64 m_sourceGeneration = 0;
    QStringList m_missing;   // name columns without a source, not allowed to stay empty

    QLineEdit *txtSource;
    QComboBox *cboDelimiter;
    QComboBox *cboEncoding;
    QComboBox *cboAccessTable;
    QComboBox *cboTarget;
    QRadioButton *optReplace;
    QRadioButton *optAppend;
    QTableWidget *grdMapping;
    QTableWidget *grdPreview;
    QLabel *lblUnmapped;
    QCheckBox *chkAllowEmpty;
    QLabel *lblStatus;
    QLabel *lblBackup;
    QProgressBar *prgImport;
    QListWidget *lstRefused;
    QPushButton *cmdSaveRefused;
    QPushButton *cmdImportOthers;
    QPushButton *cmdImport;
    QPushButton *cmdCancel;
    QWidget *m_choices = nullptr;
};
