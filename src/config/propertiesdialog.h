// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config/portproperties.h"
#include "serial/devicecatalog.h"

#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QFrame;
class SettingsStore;

// frmProperties, "CommPort Properties": an editor of the port's configuration (port number and the
// device behind it, speed, data bits, parity, stop bits, flow control), the local echo flag and
// the reconnect option. OK hands the choice
// to the OK handler (which applies and saves it) and closes when the handler accepts it. Cancel
// and the title bar's close button discard the choices; Escape does nothing.
class PropertiesDialog : public QDialog
{
    Q_OBJECT
public:
    using OkHandler = std::function<bool(const PortProperties &choice)>;

    // store: where the device behind each port number is read from.
    PropertiesDialog(const PortProperties &shown, const SettingsStore &store, OkHandler ok, QWidget *parent = nullptr);
    ~PropertiesDialog() override;

    // Fills the lists and shows the configuration the dialog was opened with.
    void LoadPropertySettings();
    // The same from given values: a settings string in the port's form ("9600,n,8,1"), a port
    // number, a flow-control code and the echo flag. Fields that match no entry leave their list
    // without a selection.
    void showConfiguration(const QString &settings, int commPort, int handshaking, bool echo);

    void showConfiguration(const PortProperties &p);

    // What the dialog shows now: the settings text composed from the lists (a list without a
    // selection contributes the empty text), the chosen port number (0 without one), the flow
    // control, the echo option, the device for the port number and the reconnect option.
    PortProperties choice() const;

    // The Click of cmdOK: hands the choice to the OK handler; closes when it accepts it.
    void cmdOKClick();

    // The devices the device list offers (the dialog reads this machine's when it opens).
    void setFoundDevices(const QList<DeviceCatalog::Device> &found);

    int flowChoice() const { return m_flowChoice; }
    bool echoChoice() const { return m_echoChoice; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildLayout();
    void showPortDevice(int index);

    PortProperties m_shown;
    const SettingsStore &m_store;
    OkHandler m_ok;

    int m_flowChoice = 0;
    bool m_echoChoice = false;

    QTabWidget *m_tabSettings = nullptr;
    QFrame *m_fraSettings = nullptr;
    QComboBox *m_cboPort = nullptr;
    QComboBox *m_cboDevice = nullptr;
    QLabel *m_lblPortDevice = nullptr;
    QCheckBox *m_chkReconnect = nullptr;
    QList<DeviceCatalog::Device> m_found;
    QComboBox *m_cboSpeed = nullptr;
    QComboBox *m_cboDataBits = nullptr;
    QComboBox *m_cboParity = nullptr;
    QComboBox *m_cboStopBits = nullptr;
    QRadioButton *m_optEcho[2] = {};
    QRadioButton *m_optFlow[4] = {};
    QPushButton *m_cmdOK = nullptr;
    QPushButton *m_cmdCancel = nullptr;
};

// The dialog as the Properties command's editor: opens it modally over the given window.
class PropertiesDialogEditor : public PortPropertiesCommand::Editor
{
public:
    PropertiesDialogEditor(QWidget *parent, const SettingsStore &store) : m_parent(parent), m_store(store) {}
    void edit(const PortProperties &shown, const std::function<bool(const PortProperties &)> &ok) override;

private:
    QWidget *m_parent;
    const SettingsStore &m_store;
};
