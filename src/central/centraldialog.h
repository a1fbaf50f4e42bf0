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
// never to the settings. It shows this host's public key (for the district's kt-central add-host)
// and takes the enrolment add-host printed, which fills in the server, the host's role, id and
// name once it names this host's own key. "Test Connection" connects on a thread of its own, so
// the window (and the line) never waits for the network.
//
// Controls by objectName: txtHost, txtPort, txtDatabase, txtUser, cboSslMode, txtPassword,
// txtHostName, lblHostId, lblHostKey, txtEnrolment, cmdEnrol, cmdTest, lblTestResult, cmdOK,
// cmdCancel.
class CentralDialog : public QDialog
{
    Q_OBJECT
public:
    // keyFolder: where this host's signing key is; empty: the user's data folder.
    explicit CentralDialog(SettingsStore &store, QWidget *parent = nullptr, const QString &keyFolder = QString());
    ~CentralDialog() override;

    void setSettings(const CentralSettings &settings);
    CentralSettings settings() const;
    QString testResult() const;
    bool testRunning() const { return m_testRunning; }

    static QString testConnectionText() { return QStringLiteral("Test Connection"); }
    // This host's public key (verifier-key text); empty when the key cannot be had.
    QString hostKey() const { return m_hostKey; }

public slots:
    void accept() override;
    void testConnection();
    // Takes the enrolment text (kt-central add-host's line): true when it was taken.
    bool applyEnrolment(const QString &text);

signals:
    void testFinished(bool ok, const QString &text);

private:
    void hostEdited(const QString &host);
    void showTestResult(bool ok, const QString &text);
    void showProblem(const QString &text);

    SettingsStore &m_store;
    QString m_hostId;
    QString m_hostKey;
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
    QLabel *lblHostKey;
    QLineEdit *txtEnrolment;
    QPushButton *cmdEnrol;
    QPushButton *cmdTest;
    QLabel *lblTestResult;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
};
