// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/notices.h"
#include "common/windowcontrols.h"
#include "serial/serialdevice.h"

#include <QMainWindow>
#include <array>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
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
// WindowControls over them and hands the menu items, tool bar buttons, indicator pictures, timers
// and typed keys to the session. It parses, frames, stores and commands nothing itself. Notices
// (texts the operator must see while the line goes on) are shown in non-modal boxes.
class MainWindow : public QMainWindow, public WindowControls, public Notices
{
    Q_OBJECT
public:
    struct Services
    {
        Prompter *prompter = nullptr;           // default: Qt dialogs
        Clock *clock = nullptr;                 // default: system clock
        SettingsStore *settings = nullptr;      // default: the user's store
        std::unique_ptr<SerialDevice> device;   // default: QSerialPort
        QString databasePath;                   // default: election1.mdb in the working directory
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
    void setCommandEnabled(Command command, bool enabled) override;
    bool commandEnabled(Command command) const override;
    void setCommandChecked(Command command, bool checked) override;
    bool commandChecked(Command command) const override;
    void setPanelText(Panel panel, const QString &text) override;
    QString panelText(Panel panel) const override;
    void setProgressBar(int value, int maximum) override;
    int progressValue() const override;
    int progressMaximum() const override;
    void showConnected(bool connected) override;
    bool connectedShown() const override;
    void setCaption(const QString &caption) override;
    QString caption() const override;
    void setBoxText(HeaderBox box, const QString &text) override;
    QString boxText(HeaderBox box) const override;
    void setBoxWarning(HeaderBox box, const QString &warning) override;
    QString boxWarning(HeaderBox box) const override;
    void setGridVisible(Grid grid, bool visible) override;
    bool gridVisible(Grid grid) const override;
    void setDataControlText(DataControl control, const QString &text) override;
    QString dataControlText(DataControl control) const override;
    void setTimerInterval(WindowTimer timer, int ms) override;
    int timerInterval(WindowTimer timer) const override;
    void setTimerEnabled(WindowTimer timer, bool enabled) override;
    bool timerEnabled(WindowTimer timer) const override;

    // Notices
    void showNotice(Topic topic, const QString &text) override;
    void clearNotice(Topic topic) override;

signals:
    // Emitted when the shutdown has completed and the program is to end.
    void ended();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showPanelTexts();
    void buildMenus();
    void buildLanguageMenu(QMenu *view);
    QString shownPanelText(const QString &text) const;
    void buildToolBar();
    void buildStatusBar();
    void buildControls();
    void buildTimers();
    void buildMonitor();
    void buildResultsControls();
    void wireCommands();
    void wireLineStatus();
    void load();
    void layoutGrids();
    void showKeyboardReference();
    void showAbout();
    bool runShutdown();

    struct Impl;
    std::unique_ptr<Impl> d;
};
