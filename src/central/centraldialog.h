// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "central/centralsettings.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class SettingsStore;

// Database > "Central Results...": where this host forwards its results. Edits the [Central]
// keys of the settings store; a password typed here goes to libpq's password file (mode 0600),
// never to the settings. "Test Connection" connects on a thread of its own, so the window (and
// the line) never waits for the network.
//
// Controls by objectName: txtHost, txtPort, txtDatabase, txtUser, cboSslMode, txtPassword,
// txtHostName, lblHostId, cmdTest, lblTestResult, cmdOK, cmdCancel.
class CentralDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CentralDialog(SettingsStore &store, QWidget *parent = nullptr);
    ~CentralDialog() override;

    void setSettings(const CentralSettings &settings);
    CentralSettings settings() const;
    QString testResult() const;
    bool testRunning() const { return m_testRunning; }

    static QString testConnectionText() { return QStringLiteral("Test Connection"); }

public slots:
    void accept() override;
    void testConnection();

signals:
    void testFinished(bool ok, const QString &text);

private:
    void hostEdited(const QString &host);
    void showTestResult(bool ok, const QString &text);
    void showProblem(const QString &text);

    SettingsStore &m_store;
    QString m_hostId;
    bool m_sslModeChosen = false;
    bool m_testRunning = false;

    QLineEdit *txtHost;
    QSpinBox *txtPort;
    QLineEdit *txtDatabase;
    QLineEdit *txtUser;
    QComboBox *cboSslMode;
    QLineEdit *txtPassword;
    QLineEdit *txtHostName;
    QLabel *lblHostId;
    QPushButton *cmdTest;
    QLabel *lblTestResult;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
};
