// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// The main window's controls by their design names, each named once. The commands address the
// window through these values (WindowControls); the window builds its menus, tool bar, status bar,
// timers, header boxes and grids from the tables behind them, and tests find the widgets by the
// same names.

// A command of the menus. Where a tool bar button runs the same command, the two form a pair: they
// are enabled and disabled together, and the button runs the command as if its item were clicked.
enum class Command {
    OpenLog,
    CloseLog,
    Import,
    SaveCopy,
    SendText,
    FileExit,
    PortOpen,
    Properties,
    InputLen,
    RThreshold,
    SThreshold,
    ParityReplace,
    DTREnable,
    CDHolding,
    CTSHolding,
    DSRHolding,
    Dial,
    HangUp,
    Voters,
    Candidates,
    Results,
    SendAgain,
    AbandonResults,
    StartNewCollection,
    PrepareResults,
    ResultsReport,
    CertifyResults,
    UncertifyResults,
    Central,
    MonitorPane,
    TrafficHex,
    TrafficClear,
    TrafficSaveAs,
    TrafficFile,
    BoothBoard,
    KeyboardHelp,
    About,
};
inline constexpr int CommandCount = int(Command::About) + 1;

struct CommandInfo
{
    Command command;
    const char *menuName;    // the menu item's object name: "mnuSendText"
    const char *caption;     // "&Transmit Text File..."
    const char *buttonKey;   // the tool bar button's key, or nullptr: "TransmitTextFile"
    const char *buttonTip;   // the button's tool tip
    bool enabledAtStart;
    bool checkable;
};

// Every command, in menu order. commandInfo() of a command is its row.
const CommandInfo *commandTable(int *count);
const CommandInfo &commandInfo(Command command);
QString menuName(Command command);
// The caption and the button's tool tip in the operator's language (empty where there is none).
QString commandCaption(Command command);
QString commandToolTip(Command command);
// The key of the command's tool bar button; empty when it has none.
QString buttonKey(Command command);

// The command of a tool bar key, compared exactly and with letter case; none for any other text.
std::optional<Command> commandForButtonKey(QStringView key);
// The command of a menu item name or a tool bar key; none for a name that is neither.
std::optional<Command> commandForName(QStringView name);

// The tool bar buttons' keys, in their order on the bar.
const Command *toolBarOrder(int *count);

// Status bar panels by key. "Progress" shows where a voter or candidate load stands (with a
// progress bar while it runs) and how it ended; "Central" the forwarding to the central server.
enum class Panel {
    Status,
    Settings,
    ConnectTime,
    Central,
    Progress
};
inline constexpr int PanelCount = int(Panel::Progress) + 1;
QString panelKey(Panel panel);
std::optional<Panel> panelForKey(QStringView key);

// The window's timers, named for what they time; their object names are Timer1, Timer2, Timer3.
enum class WindowTimer {
    ConnectClock,   // Timer1: the connection clock's tick (1000 ms)
    StatusReset,    // Timer2: puts the "Status" panel back to its bare label (2000 ms, one shot)
    ShortYield,     // Timer3: switched on and off around the voter exchange's short yield (50 ms)
};
QString timerName(WindowTimer timer);
std::optional<WindowTimer> timerForName(QStringView name);

// The header text boxes above the grids.
enum class HeaderBox {
    City,
    Booth,
    WardNo,
    Seats,
    Candidates
};
QString boxName(HeaderBox box);
std::optional<HeaderBox> boxForName(QStringView name);

// The record grids.
enum class Grid {
    Voters,
    Candidates,
    Results
};
QString gridName(Grid grid);
std::optional<Grid> gridForName(QStringView name);

// The data controls over the three tables (caption "Data1" until they show the position of their
// recordset). They only show it: the exchanges alone move a recordset.
enum class DataControl {
    Voters,
    Candidates,
    Results
};
QString dataControlName(DataControl control);
std::optional<DataControl> dataControlForName(QStringView name);
