#pragma once

#include "common/windowcontrols.h"
#include "serial/serialdevice.h"

#include <QHash>
#include <QMainWindow>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class QTimer;
class QToolBar;
class QFrame;
class Prompter;
class Clock;
class SettingsStore;
class SerialDevice;
class TerminalSession;

// frmTerminal: the program's only main window. It lays out the controls, implements
// WindowControls over them and connects the menu items, tool bar buttons, indicator pictures
// and timers to the session's commands. It parses, frames and stores nothing itself.
class MainWindow : public QMainWindow, public WindowControls
{
    Q_OBJECT
public:
    struct Services
    {
        Prompter *prompter = nullptr;            // default: Qt dialogs
        Clock *clock = nullptr;                  // default: system clock
        SettingsStore *settings = nullptr;       // default: the user's store
        std::unique_ptr<SerialDevice> device;    // default: QSerialPort
        QString databasePath;                    // default: election1.mdb in the working directory
    };

    explicit MainWindow(QWidget *parent = nullptr);
    explicit MainWindow(Services services, QWidget *parent = nullptr);
    ~MainWindow() override;

    TerminalSession &session();

    // Tool bar dispatch by button key: exact, case-sensitive; an unknown key does nothing.
    void buttonClick(const QString &key);
    // File > Exit: the shutdown; when it completes the program ends.
    void fileExit();

    // WindowControls
    void setCommandEnabled(const QString &name, bool enabled) override;
    bool commandEnabled(const QString &name) const override;
    void setCommandChecked(const QString &name, bool checked) override;
    bool commandChecked(const QString &name) const override;
    void setPanelText(const QString &key, const QString &text) override;
    QString panelText(const QString &key) const override;
    void showConnected(bool connected) override;
    bool connectedShown() const override;
    void setCaption(const QString &caption) override;
    QString caption() const override;
    void setBoxText(const QString &name, const QString &text) override;
    QString boxText(const QString &name) const override;
    void setGridVisible(const QString &name, bool visible) override;
    bool gridVisible(const QString &name) const override;
    void setTimerInterval(const QString &name, int ms) override;
    int timerInterval(const QString &name) const override;
    void setTimerEnabled(const QString &name, bool enabled) override;
    bool timerEnabled(const QString &name) const override;

signals:
    // Emitted when the shutdown has completed and the program is to end.
    void ended();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void buildControls();
    void buildTimers();
    void wireCommands();
    void load();
    void layoutGrids();
    bool runShutdown();
    QAction *addItem(class QMenu *menu, const QString &name, const QString &caption);

    struct Owned;
    std::unique_ptr<Owned> m;
    QHash<QString, QAction *> m_commands;   // menu items by name, tool bar buttons by key
    QHash<QString, QLabel *> m_panels;
    QHash<QString, QLineEdit *> m_boxes;
    QHash<QString, QTableView *> m_grids;
    QHash<QString, QTimer *> m_timers;
    QToolBar *m_toolBar = nullptr;
    QFrame *m_frame1 = nullptr;
    QLabel *m_imgConnected = nullptr;
    QLabel *m_imgNotConnected = nullptr;
    QPlainTextEdit *m_txtTerm = nullptr;
    QWidget *m_central = nullptr;
    bool m_ended = false;
};
