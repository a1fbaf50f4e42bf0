// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/controls.h"

#include <QCoreApplication>
#include <iterator>

namespace {

// Constant tables tie the enums of the window's controls to their design names, and the functions
// below translate between the two. From enum to name the value serves directly as an array index,
// so each table must keep its enum's order. From name to enum a table is searched from the start,
// with exact, case-sensitive comparison, and an unknown name gives an empty optional. Captions and
// tips are stored as untranslated literals and translated when asked for.
const CommandInfo kCommands[] = {
    {Command::OpenLog, "mnuOpenLog", QT_TRANSLATE_NOOP("Command", "&Open Log File..."), "OpenLogFile",
     QT_TRANSLATE_NOOP("Command", "Open Log File..."), true, false},
    {Command::CloseLog, "mnuCloseLog", QT_TRANSLATE_NOOP("Command", "&Close Log File"), "CloseLogFile",
     QT_TRANSLATE_NOOP("Command", "Close Log File"), false, false},
    {Command::Import, "mnuImport", QT_TRANSLATE_NOOP("Command", "&Import..."), nullptr, nullptr, true, false},
    // A consistent, verified copy of election1.mdb while the program runs.
    {Command::SaveCopy, "mnuSaveCopy", QT_TRANSLATE_NOOP("Command", "&Save a Copy of the Election Database..."),
     nullptr, nullptr, true, false},
    {Command::SendText, "mnuSendText", QT_TRANSLATE_NOOP("Command", "&Transmit Text File..."), "TransmitTextFile",
     QT_TRANSLATE_NOOP("Command", "Transmit Text File..."), false, false},
    {Command::FileExit, "mnuFileExit", QT_TRANSLATE_NOOP("Command", "E&xit"), nullptr, nullptr, true, false},
    {Command::PortOpen, "mnuOpen", QT_TRANSLATE_NOOP("Command", "Port &Open"), nullptr, nullptr, true, true},
    {Command::Properties, "mnuProperties", QT_TRANSLATE_NOOP("Command", "&Properties..."), "Properties",
     QT_TRANSLATE_NOOP("Command", "Properties..."), true, false},
    {Command::InputLen, "mnuInputLen", QT_TRANSLATE_NOOP("Command", "&InputLen..."), nullptr, nullptr, true, false},
    {Command::RThreshold, "mnuRThreshold", QT_TRANSLATE_NOOP("Command", "&RThreshold..."), nullptr, nullptr, true,
     false},
    {Command::SThreshold, "mnuSThreshold", QT_TRANSLATE_NOOP("Command", "&SThreshold..."), nullptr, nullptr, true,
     false},
    {Command::ParityReplace, "mnuParRep", QT_TRANSLATE_NOOP("Command", "P&arityReplace..."), nullptr, nullptr, true,
     false},
    {Command::DTREnable, "mnuDTREnable", QT_TRANSLATE_NOOP("Command", "&DTREnable"), nullptr, nullptr, true, true},
    {Command::CDHolding, "mnuHCD", QT_TRANSLATE_NOOP("Command", "&CDHolding..."), nullptr, nullptr, true, false},
    {Command::CTSHolding, "mnuHCTS", QT_TRANSLATE_NOOP("Command", "CTSH&olding..."), nullptr, nullptr, true, false},
    {Command::DSRHolding, "mnuHDSR", QT_TRANSLATE_NOOP("Command", "DSRHo&lding..."), nullptr, nullptr, true, false},
    {Command::Dial, "mnuDial", QT_TRANSLATE_NOOP("Command", "&Dial Phone Number..."), "DialPhoneNumber",
     QT_TRANSLATE_NOOP("Command", "Dial Phone Number..."), true, false},
    {Command::HangUp, "mnuHangUp", QT_TRANSLATE_NOOP("Command", "&Hang Up Phone"), "HangUpPhone",
     QT_TRANSLATE_NOOP("Command", "Hang Up Phone"), false, false},
    {Command::Voters, "mnuVoters", QT_TRANSLATE_NOOP("Command", "&Voters"), nullptr, nullptr, true, false},
    {Command::Candidates, "mnuCandidates", QT_TRANSLATE_NOOP("Command", "&Candidates"), nullptr, nullptr, true, false},
    {Command::Results, "mnuResults", QT_TRANSLATE_NOOP("Command", "&Results"), nullptr, nullptr, true, false},
    // Loading the next unit: the chosen list's recordset back to its first record.
    {Command::SendAgain, "mnuSendAgain", QT_TRANSLATE_NOOP("Command", "Send Again from the &First Record"), nullptr,
     nullptr, false, false},
    // Offered while a results collection is in progress.
    {Command::AbandonResults, "mnuAbandon", QT_TRANSLATE_NOOP("Command", "&Abandon Results Collection"), nullptr,
     nullptr, false, false},
    // Offered while the results collection holds after an interruption.
    {Command::StartNewCollection, "mnuStartNewCollection", QT_TRANSLATE_NOOP("Command", "&Start a New Collection"),
     nullptr, nullptr, false, false},
    {Command::PrepareResults, "mnuPrepareResults", QT_TRANSLATE_NOOP("Command", "&Prepare Results Rows"), nullptr,
     nullptr, true, false},
    {Command::ResultsReport, "mnuResultsReport", QT_TRANSLATE_NOOP("Command", "Results Rep&ort..."), nullptr, nullptr,
     true, false},
    // The returning officer's step, and its undoing; one of the two is enabled at a time.
    {Command::CertifyResults, "mnuCertify", QT_TRANSLATE_NOOP("Command", "Mark Results as Cer&tified..."), nullptr,
     nullptr, true, false},
    {Command::UncertifyResults, "mnuUncertify", QT_TRANSLATE_NOOP("Command", "&Undo Results Certification..."), nullptr,
     nullptr, false, false},
    {Command::Central, "mnuCentral", QT_TRANSLATE_NOOP("Command", "Ce&ntral Results..."), nullptr, nullptr, true,
     false},
    {Command::MonitorPane, "mnuMonitor", QT_TRANSLATE_NOOP("Command", "&Monitor Pane"), nullptr, nullptr, true, true},
    {Command::TrafficHex, "mnuTrafficHex", QT_TRANSLATE_NOOP("Command", "Traffic as &Hex"), nullptr, nullptr, true,
     true},
    {Command::TrafficClear, "mnuTrafficClear", QT_TRANSLATE_NOOP("Command", "&Clear Traffic"), nullptr, nullptr, true,
     false},
    {Command::TrafficSaveAs, "mnuTrafficSaveAs", QT_TRANSLATE_NOOP("Command", "&Save Traffic As..."), nullptr, nullptr,
     true, false},
    {Command::TrafficFile, "mnuTrafficFile", QT_TRANSLATE_NOOP("Command", "&Log Traffic to File..."), nullptr, nullptr,
     true, true},
    {Command::BoothBoard, "mnuBooths", QT_TRANSLATE_NOOP("Command", "&Booths"), nullptr, nullptr, true, true},
    {Command::KeyboardHelp, "mnuKeyboardHelp", QT_TRANSLATE_NOOP("Command", "&Keyboard Reference"), nullptr, nullptr,
     true, false},
    {Command::About, "mnuAbout", QT_TRANSLATE_NOOP("Command", "&About Kestrun Terminal"), nullptr, nullptr, true,
     false},
};

// Holds the same commands that have a buttonKey in kCommands, in the bar's own order rather than
// the menu's. A command added here needs a key and a tip in its row too, or buttonKey() returns an
// empty string for it.
const Command kToolBar[] = {Command::OpenLog, Command::CloseLog,   Command::Dial,
                            Command::HangUp,  Command::Properties, Command::SendText};

// The reverse of indexing: the position of the matching name is cast to the enum. "Timer2" is
// found at index 1 and becomes WindowTimer::StatusReset. The array is passed by reference so that
// its length N is deduced and the loop cannot run past its end.
template <typename Enum, size_t N> std::optional<Enum> find(const char *const (&names)[N], QStringView name)
{
    for (size_t i = 0; i < N; ++i)
        if (name == QLatin1String(names[i]))
            return Enum(i);
    return std::nullopt;
}

// These five arrays are indexed by the enum value, so a value inserted in the middle of an enum
// needs its name at the same position here. The spelling, including the uneven case of "txtWardNO"
// and "txtseats", is what the lookups compare against.
const char *const kPanels[] = {"Status", "Settings", "ConnectTime", "Central", "Progress"};
const char *const kTimers[] = {"Timer1", "Timer2", "Timer3"};
const char *const kBoxes[] = {"txtCity", "txtBooth", "txtWardNO", "txtseats", "txtnoofcands"};
const char *const kGrids[] = {"flxVoters", "flxCand", "flxRes"};
const char *const kDataControls[] = {"dtcVoter", "dtcCand", "dtcRes"};

}   // namespace

// The pointer refers to the static table, so it stays valid for the whole run and the caller must
// not free it; count has to point to a real int, as it is written unconditionally.
const CommandInfo *commandTable(int *count)
{
    *count = int(std::size(kCommands));
    return kCommands;
}

// Command::SendText has the value 4 and so reads the fifth row. There is no range check: a number
// cast to Command must lie between 0 and CommandCount - 1.
const CommandInfo &commandInfo(Command command)
{
    // The table is in the enum's order: the row of a command is its value.
    return kCommands[int(command)];
}

QString menuName(Command command)
{
    return QString::fromLatin1(commandInfo(command).menuName);
}

// The context "Command" has to equal the one in the table's QT_TRANSLATE_NOOP entries, or the
// translation is not found and the source text comes back. The "&" that marks the mnemonic stays
// in the result.
QString commandCaption(Command command)
{
    return QCoreApplication::translate("Command", commandInfo(command).caption);
}

// A row without a tool bar button has a null tip, which is turned into an empty string before
// translate() could receive it.
QString commandToolTip(Command command)
{
    const char *tip = commandInfo(command).buttonTip;
    return tip ? QCoreApplication::translate("Command", tip) : QString();
}

QString buttonKey(Command command)
{
    const char *key = commandInfo(command).buttonKey;
    return key ? QString::fromLatin1(key) : QString();
}

std::optional<Command> commandForButtonKey(QStringView key)
{
    // The null test matters for an empty key: a QLatin1String made from nullptr is empty and would
    // equal it, so the search would return Import, the first row without a button.
    for (const CommandInfo &c : kCommands)
        if (c.buttonKey && key == QLatin1String(c.buttonKey))
            return c.command;
    return std::nullopt;
}

std::optional<Command> commandForName(QStringView name)
{
    for (const CommandInfo &c : kCommands)
        if (name == QLatin1String(c.menuName))
            return c.command;
    // Menu names are tried first, but the order decides nothing as the table stands: the menu
    // names all begin with "mnu" and no button key does. "mnuDial" and "DialPhoneNumber" both give
    // Command::Dial.
    return commandForButtonKey(name);
}

// Returns commands, not key strings; buttonKey() turns each into its key. The array is static,
// like the one behind commandTable().
const Command *toolBarOrder(int *count)
{
    *count = int(std::size(kToolBar));
    return kToolBar;
}

QString panelKey(Panel panel)
{
    return QString::fromLatin1(kPanels[int(panel)]);
}
// Naming Panel explicitly is required, since the enum type cannot be deduced from the array of
// names; the same holds for the lookups below.
std::optional<Panel> panelForKey(QStringView key)
{
    return find<Panel>(kPanels, key);
}
QString timerName(WindowTimer timer)
{
    return QString::fromLatin1(kTimers[int(timer)]);
}
std::optional<WindowTimer> timerForName(QStringView name)
{
    return find<WindowTimer>(kTimers, name);
}
QString boxName(HeaderBox box)
{
    return QString::fromLatin1(kBoxes[int(box)]);
}
// "txtnoofcands" is the fifth name and gives HeaderBox::Candidates, whereas "flxCand" is known
// only to gridForName(): each lookup searches its own array.
std::optional<HeaderBox> boxForName(QStringView name)
{
    return find<HeaderBox>(kBoxes, name);
}
QString gridName(Grid grid)
{
    return QString::fromLatin1(kGrids[int(grid)]);
}
std::optional<Grid> gridForName(QStringView name)
{
    return find<Grid>(kGrids, name);
}
QString dataControlName(DataControl control)
{
    return QString::fromLatin1(kDataControls[int(control)]);
}
std::optional<DataControl> dataControlForName(QStringView name)
{
    return find<DataControl>(kDataControls, name);
}
