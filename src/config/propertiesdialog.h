#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QFrame;
class SerialPort;
class SettingsStore;
class Prompter;
class WindowControls;

// frmProperties, "CommPort Properties": shows the port's configuration (port number, speed, data
// bits, parity, stop bits, flow control) and the local echo flag; OK applies the choices to the
// port, saves them in the settings store and closes. Cancel and the title bar's close button
// discard the choices; Escape does nothing. Every opening starts afresh from the port.
class PropertiesDialog : public QDialog
{
    Q_OBJECT
public:
    PropertiesDialog(SerialPort &port, SettingsStore &store, Prompter &prompter,
                     WindowControls &window, bool &echoOn, QWidget *parent = nullptr);
    ~PropertiesDialog() override;

    // The window's command: opens the dialog modally and returns when it has closed.
    static void run(QWidget *parent, SerialPort &port, SettingsStore &store, Prompter &prompter,
                    WindowControls &window, bool &echoOn);

    // Fills the lists and shows the port's current configuration and the echo flag.
    void LoadPropertySettings();
    // The same from given values: a settings string in the port's form ("9600,n,8,1"), a port
    // number, a flow-control code and the echo flag. Fields that match no entry leave their list
    // without a selection.
    void showConfiguration(const QString &settings, int commPort, int handshaking, bool echo);

    // The Click of cmdOK: apply, save and close; a failing test leaves the dialog open.
    void cmdOKClick();

    int flowChoice() const { return m_flowChoice; }
    bool echoChoice() const { return m_echoChoice; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildLayout();
    void showPortDevice(int index);

    SerialPort &m_port;
    SettingsStore &m_store;
    Prompter &m_prompter;
    WindowControls &m_window;
    bool &m_echoOn;

    int m_flowChoice = 0;
    bool m_echoChoice = false;

    QTabWidget *m_tabSettings = nullptr;
    QFrame *m_fraSettings = nullptr;
    QComboBox *m_cboPort = nullptr;
    QLabel *m_lblPortDevice = nullptr;
    QComboBox *m_cboSpeed = nullptr;
    QComboBox *m_cboDataBits = nullptr;
    QComboBox *m_cboParity = nullptr;
    QComboBox *m_cboStopBits = nullptr;
    QRadioButton *m_optEcho[2] = {};
    QRadioButton *m_optFlow[4] = {};
    QPushButton *m_cmdOK = nullptr;
    QPushButton *m_cmdCancel = nullptr;
};
