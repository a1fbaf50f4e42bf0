// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/errors.h"
#include "config/propertiesdialog.h"
#include "config/settingsstore.h"
#include "serial/serialport.h"
#include "support/fakeserialdevice.h"
#include "support/fakewindowcontrols.h"
#include "support/scriptedprompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Refuses a change of flow control while open, and nothing else.
class FlowRefusingDevice : public FakeSerialDevice
{
public:
    // The new flow is compared with that of the last configuration the base class holds. A refusal
    // returns before the base class sees the new one, so none of its other values are passed on
    // either.
    bool apply(const Config &config, QString *error) override
    {
        if (config.flow != lastConfig().flow) {
            *error = QStringLiteral("The port refused the flow control");
            return false;
        }
        return FakeSerialDevice::apply(config, error);
    }
};

// One port, settings file and command for each test. Members are built in the order they are
// declared: dir before store, whose file lies in it, and command last, because it is made from the
// members above it.
struct Rig
{
    // Takes the device as a raw pointer so that a test can pass a FlowRefusingDevice. The port
    // becomes its owner; the member device only watches it.
    explicit Rig(FakeSerialDevice *dev = new FakeSerialDevice)
        : device(dev),
          port(std::unique_ptr<SerialDevice>(dev), [](int n) { return QStringLiteral("/dev/fake%1").arg(n); }),
          store(dir.filePath(QStringLiteral("Kestrun Terminal.ini")))
    {}

    // Uses show() and not exec(), so the call returns at once and the test can press the buttons
    // itself. The callback holds this Rig, so the dialog must be gone before the Rig is; tests
    // declare it after the Rig for that reason.
    std::unique_ptr<PropertiesDialog> open()
    {
        auto d = std::make_unique<PropertiesDialog>(command.current(), store,
                                                    [this](const PortProperties &p) { return command.apply(p); });
        d->show();
        return d;
    }

    QString saved(const char *key) const { return store.value(QStringLiteral("Properties"), QLatin1String(key)); }
    // Looks at the four values an accepted OK stores. A key that was never written reads as the
    // empty text, so one value with content shows that saving took place.
    bool nothingSaved() const
    {
        for (const char *key : {"Settings", "CommPort", "Handshaking", "Echo"})
            if (!saved(key).isEmpty())
                return false;
        return true;
    }

    QTemporaryDir dir;
    FakeSerialDevice *device;
    SerialPort port;
    SettingsStore store;
    ScriptedPrompter prompter;
    FakeWindowControls window;
    // Shared with command: a test sets it to choose the echo the dialog starts with, and reads it
    // to see what OK made of it.
    bool echoOn = false;
    PortPropertiesCommand command{port, store, prompter, window, echoOn};
};

// A wrong name ends the whole run through qFatal, because QVERIFY returns without a value and so
// does not fit a function that must return one.
QComboBox *list(QWidget *d, const char *name)
{
    auto *box = d->findChild<QComboBox *>(QLatin1String(name));
    if (!box)
        qFatal("no list %s", name);
    return box;
}

// A list without a selection gives the empty text, which is how a speed missing from the list
// appears in the expected values.
QString shown(QWidget *d, const char *name)
{
    QComboBox *box = list(d, name);
    return box->currentIndex() < 0 ? QString() : box->currentText();
}

void choose(QWidget *d, const char *name, const QString &entry)
{
    QComboBox *box = list(d, name);
    const int i = box->findText(entry);
    // findText gives -1 for an entry that is not there, and setting that index would quietly clear
    // the selection, so the run ends here.
    if (i < 0)
        qFatal("no entry %s in %s", qPrintable(entry), name);
    box->setCurrentIndex(i);
}

// Searching for QAbstractButton covers push buttons and radio buttons alike. The click lands in
// the middle of the widget.
void click(QWidget *d, const QString &name)
{
    auto *b = d->findChild<QAbstractButton *>(name);
    if (!b)
        qFatal("no button %s", qPrintable(name));
    QTest::mouseClick(b, Qt::LeftButton);
}

// Options are named by a prefix and a number: "optFlow" with a count of 4 looks at optFlow0 to
// optFlow3. The result is the number of the first checked one, or -1 if none is.
int checkedOption(QWidget *d, const char *prefix, int count)
{
    for (int i = 0; i < count; ++i)
        if (d->findChild<QRadioButton *>(QLatin1String(prefix) + QString::number(i))->isChecked())
            return i;
    return -1;
}

// Turns the check of the script into a text that is empty on success, so that a failing QCOMPARE
// prints the reason.
QString verified(const ScriptedPrompter &p)
{
    QString why;
    return p.verify(&why) ? QString() : why;
}

QStringList entries(QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

}   // namespace

// Works the real dialog with clicks and keys while a fake device stands behind the port. A test
// opens the dialog on its own Rig, changes selections, presses OK or Cancel and then looks at the
// port, the device, the stored values and the window's commands. The failure tests depend on the
// order in which OK works: echo first, then the port number with its reopening, then the settings,
// then flow control, and saving last. A step that fails ends the sequence, and what was done
// before it is not all undone.
class TestPropertiesDialog : public QObject
{
    Q_OBJECT
private slots:
    // In test mode QStandardPaths gives separate writable folders, so paths asked from it do not
    // lead to the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void layout();
    void loadPropertySettings_data();
    void loadPropertySettings();
    void portOutsideList_data();
    void portOutsideList();
    void okWithoutChange();
    void enterPressesOk();
    void portChange_data();
    void portChange();
    void reopenFails();
    void rejected_data();
    void rejected();
    void discarded_data();
    void discarded();
    void runIsModal();
    void deviceChooser_data();
    void deviceChooser();
    void reconnectOption();
};

void TestPropertiesDialog::layout()
{
    Rig rig;
    auto d = rig.open();
    QCOMPARE(d->objectName(), QStringLiteral("frmProperties"));
    QCOMPARE(d->windowTitle(), QStringLiteral("CommPort Properties"));
    auto *tab = d->findChild<QTabWidget *>(QStringLiteral("tabSettings"));
    QVERIFY(tab);
    QCOMPARE(tab->count(), 1);
    QCOMPARE(tab->tabText(0), QStringLiteral("Properties"));
    QVERIFY(d->findChild<QWidget *>(QStringLiteral("fraSettings")));
    QVERIFY(d->findChild<QWidget *>(QStringLiteral("fraConnection")));

    QStringList ports;
    // The entry for port k stands at index k - 1, from Com1 at 0 to Com16 at 15.
    for (int k = 1; k <= 16; ++k)
        ports << QStringLiteral("Com%1").arg(k);
    QCOMPARE(entries(list(d.get(), "cboPort")), ports);
    QCOMPARE(entries(list(d.get(), "cboSpeed")),
             QStringList({"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "28800", "38400",
                          "56000", "57600", "115200", "128000", "256000"}));
    QCOMPARE(entries(list(d.get(), "cboDataBits")), QStringList({"4", "5", "6", "7", "8"}));
    QCOMPARE(entries(list(d.get(), "cboParity")), QStringList({"Even", "Odd", "None", "Mark", "Space"}));
    QCOMPARE(entries(list(d.get(), "cboStopBits")), QStringList({"1", "1.5", "2"}));
    // cboDevice is left out of this loop because it accepts typed text, as is checked further
    // down.
    for (const char *name : {"cboPort", "cboSpeed", "cboDataBits", "cboParity", "cboStopBits"})
        QVERIFY2(!list(d.get(), name)->isEditable(), name);

    // The position in this list is the handshaking value: optFlow2 is RTS and stands for 2.
    const QStringList flows{"None", "Xon/Xoff", "RTS", "Xon/RTS"};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(d->findChild<QRadioButton *>(QStringLiteral("optFlow%1").arg(i))->text(), flows.at(i));
    QCOMPARE(d->findChild<QRadioButton *>(QStringLiteral("optEcho0"))->text(), QStringLiteral("Off"));
    QCOMPARE(d->findChild<QRadioButton *>(QStringLiteral("optEcho1"))->text(), QStringLiteral("On"));
    auto *ok = d->findChild<QPushButton *>(QStringLiteral("cmdOK"));
    QVERIFY(ok && ok->isDefault());
    QCOMPARE(d->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->text(), QStringLiteral("Cancel"));
    // Every control lies inside the dialog.
    auto place = [&](const QString &name) {
        // A widget's own position is relative to its parent, here often a frame, so it is mapped
        // into the dialog before places are compared. An unknown name gives a null rectangle.
        auto *w = d->findChild<QWidget *>(name);
        return w ? QRect(w->mapTo(d.get(), QPoint(0, 0)), w->size()) : QRect();
    };
    for (QWidget *w : d->findChildren<QWidget *>()) {
        // place() finds widgets by name, so unnamed ones cannot be checked, and hidden ones take
        // no visible room.
        if (!w->isVisibleTo(d.get()) || w->objectName().isEmpty())
            continue;
        QVERIFY2(d->rect().contains(place(w->objectName())), qPrintable(w->objectName()));
    }
    // No label touches its box; the two echo options stand on one line.
    const QList<QPair<QString, QString>> pairs{{"Label1", "cboPort"},
                                               {"Label2", "cboDevice"},
                                               {"Label3", "cboDataBits"},
                                               {"Label4", "cboParity"},
                                               {"Label5", "cboStopBits"}};
    for (const auto &[label, box] : pairs) {
        const auto *l = d->findChild<QLabel *>(label);
        // Measures the text and not the label, since a layout may stretch the label right up to
        // the box. The & is removed because it is not drawn as a character; the height of 1 only
        // makes the rectangle valid.
        const QRect text(place(label).topLeft(), QSize(l->fontMetrics().horizontalAdvance(l->text().remove('&')), 1));
        // Asks for a small gap: a text whose right edge is at 60 needs a box that starts at 64 or
        // later.
        QVERIFY2(text.right() + 4 <= place(box).left(), qPrintable(label));
    }
    QCOMPARE(place("optEcho0").center().y(), place("optEcho1").center().y());
    QVERIFY(place("optEcho0").right() < place("optEcho1").left());
    // A by-id name of a common adapter is shown whole.
    QComboBox *device = list(d.get(), "cboDevice");
    QVERIFY(device->isEditable());
    const QString byId = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    // Measured with the font of the field itself, as the width in pixels changes with the font and
    // the style.
    QVERIFY(device->lineEdit()->fontMetrics().horizontalAdvance(byId) < device->lineEdit()->width());
}

void TestPropertiesDialog::loadPropertySettings_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("commPort");
    QTest::addColumn<int>("handshaking");
    QTest::addColumn<bool>("echo");
    QTest::addColumn<QStringList>("expected");   // speed, parity, data bits, stop bits, port

    QTest::newRow("9600,n,8,1") << "9600,n,8,1" << 1 << 0 << false << QStringList{"9600", "None", "8", "1", "Com1"};
    QTest::newRow("1.5 stop bits") << "1200,e,5,1.5" << 3 << 1 << true
                                   << QStringList{"1200", "Even", "5", "1.5", "Com3"};
    QTest::newRow("odd parity") << "19200,o,7,2" << 8 << 2 << false << QStringList{"19200", "Odd", "7", "2", "Com8"};
    QTest::newRow("mark parity") << "115200,m,8,1" << 16 << 3 << true
                                 << QStringList{"115200", "Mark", "8", "1", "Com16"};
    QTest::newRow("space parity, 1.5 stop bits")
        << "110,s,6,1.5" << 2 << 0 << false << QStringList{"110", "Space", "6", "1.5", "Com2"};
    // The port accepts 1000, but the list has no such entry. The speed then stays unselected, and
    // the other parts are still shown.
    QTest::newRow("speed not in the list")
        << "1000,n,8,1" << 1 << 0 << false << QStringList{"", "None", "8", "1", "Com1"};
    // A speed of two digits moves the later parts to the left, so parity and stop bits read at
    // fixed positions would come out wrong.
    QTest::newRow("short speed not in the list, 1.5")
        << "75,o,5,1.5" << 1 << 0 << false << QStringList{"", "Odd", "5", "1.5", "Com1"};
}

void TestPropertiesDialog::loadPropertySettings()
{
    QFETCH(QString, settings);
    QFETCH(int, commPort);
    QFETCH(int, handshaking);
    QFETCH(bool, echo);
    QFETCH(QStringList, expected);

    Rig rig;
    // The port, the echo and the store are filled before open(), because the dialog is given the
    // current values when it is constructed.
    rig.port.setSettings(settings);
    rig.port.setCommPort(commPort);
    rig.port.setHandshaking(handshaking);
    rig.echoOn = echo;
    rig.store.setValue(QStringLiteral("Ports"), QStringLiteral("Com%1").arg(commPort), QStringLiteral("/dev/ttyUSB7"));

    auto d = rig.open();
    QCOMPARE(shown(d.get(), "cboSpeed"), expected.at(0));
    QCOMPARE(shown(d.get(), "cboParity"), expected.at(1));
    QCOMPARE(shown(d.get(), "cboDataBits"), expected.at(2));
    QCOMPARE(shown(d.get(), "cboStopBits"), expected.at(3));
    QCOMPARE(shown(d.get(), "cboPort"), expected.at(4));
    QCOMPARE(list(d.get(), "cboDevice")->currentText(), QStringLiteral("/dev/ttyUSB7"));
    QCOMPARE(checkedOption(d.get(), "optFlow", 4), handshaking);
    QCOMPARE(d->flowChoice(), handshaking);
    QCOMPARE(checkedOption(d.get(), "optEcho", 2), echo ? 1 : 0);
    QCOMPARE(d->echoChoice(), echo);

    // The device follows the selection; an entry keeps its "Com" text.
    choose(d.get(), "cboPort", QStringLiteral("Com4"));
    // No row stores a device for Com4, so the default one must appear and not the /dev/ttyUSB7 of
    // the port shown before.
    QCOMPARE(list(d.get(), "cboDevice")->currentText(), SettingsStore::defaultPortDevice(4));
    QVERIFY(rig.prompter.asked().isEmpty());
}

void TestPropertiesDialog::portOutsideList_data()
{
    QTest::addColumn<int>("commPort");
    // The two numbers lie directly outside the list, which runs from Com1 to Com16.
    QTest::newRow("0") << 0;
    QTest::newRow("17") << 17;
}

void TestPropertiesDialog::portOutsideList()
{
    QFETCH(int, commPort);
    Rig rig;
    auto d = rig.open();
    // The number is given to the dialog alone; the port stays at 1, which is checked again after
    // OK.
    d->showConfiguration(QStringLiteral("9600,n,8,1"), commPort, 0, false);
    // Without a selected port there is no device to show either, but the settings are filled in
    // all the same.
    QCOMPARE(list(d.get(), "cboPort")->currentIndex(), -1);
    QCOMPARE(list(d.get(), "cboDevice")->currentText(), QString());
    QCOMPARE(shown(d.get(), "cboSpeed"), QStringLiteral("9600"));
    QCOMPARE(shown(d.get(), "cboStopBits"), QStringLiteral("1"));

    // OK then asks for port 0, which the port refuses: the dialog stays open, the number stays.
    rig.prompter.expectMessage(Prompter::Answer::Ok);
    click(d.get(), QStringLiteral("cmdOK"));
    QCOMPARE(verified(rig.prompter), QString());
    QCOMPARE(rig.prompter.messages().first().icon, Prompter::Icon::Warning);
    QVERIFY(d->isVisible());
    QCOMPARE(rig.port.commPort(), 1);
    QVERIFY(rig.nothingSaved());
}

void TestPropertiesDialog::okWithoutChange()
{
    Rig rig;
    rig.port.setSettings(QStringLiteral("4800,o,7,1"));
    rig.port.setCommPort(2);
    rig.port.setHandshaking(1);
    rig.port.setPortOpen(true);
    // The port was opened directly and not through the menu, so the mark that goes with an open
    // port is set by hand.
    rig.window.checked.insert(QStringLiteral("mnuOpen"));

    auto d = rig.open();
    click(d.get(), QStringLiteral("cmdOK"));

    QCOMPARE(verified(rig.prompter), QString());
    QVERIFY(!d->isVisible());
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QVERIFY(rig.port.portOpen());
    QCOMPARE(rig.device->openedNames(), QStringList{QStringLiteral("/dev/fake2")});   // not reopened
    QCOMPARE(rig.port.settings(), QStringLiteral("4800,o,7,1"));                      // odd kept
    // lastConfig() holds what reached the device, so parity and flow control are checked there and
    // not only in the port's own text.
    QCOMPARE(rig.device->lastConfig().parity, QSerialPort::OddParity);
    QCOMPARE(rig.device->lastConfig().flow, QSerialPort::SoftwareControl);
    QCOMPARE(rig.saved("Settings"), QStringLiteral("4800,o,7,1"));
    QCOMPARE(rig.saved("CommPort"), QStringLiteral("2"));
    QCOMPARE(rig.saved("Handshaking"), QStringLiteral("1"));
    // A truth value is stored as the word "True" or "False".
    QCOMPARE(rig.saved("Echo"), QStringLiteral("False"));
    QVERIFY(rig.window.commandChecked(QStringLiteral("mnuOpen")));
}

void TestPropertiesDialog::enterPressesOk()
{
    Rig rig;
    auto d = rig.open();
    choose(d.get(), "cboSpeed", QStringLiteral("19200"));
    choose(d.get(), "cboParity", QStringLiteral("Space"));
    click(d.get(), QStringLiteral("optEcho1"));
    click(d.get(), QStringLiteral("optFlow3"));
    // The focus is put in a list and not on OK, so Return has to find its way to the default
    // button.
    list(d.get(), "cboParity")->setFocus();
    QTest::keyClick(list(d.get(), "cboParity"), Qt::Key_Return);

    QCOMPARE(verified(rig.prompter), QString());
    QVERIFY(!d->isVisible());
    // Space is written as the letter s, and the data and stop bits that were not touched keep
    // their 8 and 1.
    QCOMPARE(rig.port.settings(), QStringLiteral("19200,s,8,1"));
    QCOMPARE(rig.port.handshaking(), 3);
    QVERIFY(rig.echoOn);
    QCOMPARE(rig.saved("Settings"), QStringLiteral("19200,s,8,1"));
    QCOMPARE(rig.saved("Handshaking"), QStringLiteral("3"));
    QCOMPARE(rig.saved("Echo"), QStringLiteral("True"));
}

void TestPropertiesDialog::portChange_data()
{
    QTest::addColumn<bool>("open");
    QTest::newRow("closed") << false;
    QTest::newRow("open") << true;
}

void TestPropertiesDialog::portChange()
{
    QFETCH(bool, open);
    Rig rig;
    if (open) {
        rig.port.setPortOpen(true);
        rig.window.checked.insert(QStringLiteral("mnuOpen"));
    }
    // Out of line on purpose, so that the test sees whether the dialog touched them.
    rig.window.disabled = {QStringLiteral("mnuSendText"), QStringLiteral("TransmitTextFile")};

    auto d = rig.open();
    choose(d.get(), "cboPort", QStringLiteral("Com5"));
    click(d.get(), QStringLiteral("cmdOK"));

    QCOMPARE(verified(rig.prompter), QString());
    QVERIFY(!d->isVisible());
    QCOMPARE(rig.port.commPort(), 5);
    QCOMPARE(rig.port.portOpen(), open);
    QCOMPARE(rig.saved("CommPort"), QStringLiteral("5"));
    QCOMPARE(rig.window.commandChecked(QStringLiteral("mnuOpen")), open);
    if (open) {
        // The names come from the Rig's own function, 5 giving /dev/fake5. Their order shows that
        // the port was opened again under the new number.
        QCOMPARE(rig.device->openedNames(), QStringList({"/dev/fake1", "/dev/fake5"}));
        // A successful reopening enables both send commands, although they were disabled before
        // the dialog came up.
        QVERIFY(rig.window.commandEnabled(QStringLiteral("mnuSendText")));
        QVERIFY(rig.window.commandEnabled(QStringLiteral("TransmitTextFile")));
    } else {
        // With a closed port only the number changes: nothing is opened, and the send commands
        // stay as the test left them.
        QVERIFY(rig.device->openedNames().isEmpty());
        QVERIFY(!rig.window.commandEnabled(QStringLiteral("mnuSendText")));
        QVERIFY(!rig.window.commandEnabled(QStringLiteral("TransmitTextFile")));
    }
}

void TestPropertiesDialog::reopenFails()
{
    Rig rig;
    rig.port.setPortOpen(true);
    rig.window.checked.insert(QStringLiteral("mnuOpen"));
    auto d = rig.open();
    choose(d.get(), "cboPort", QStringLiteral("Com4"));
    choose(d.get(), "cboSpeed", QStringLiteral("2400"));
    click(d.get(), QStringLiteral("optEcho1"));
    // Set after the first opening, so that only the reopening on Com4 fails.
    rig.device->setOpenError(QStringLiteral("No such file or directory"));

    rig.prompter.expectMessage(Prompter::Answer::Ok);
    click(d.get(), QStringLiteral("cmdOK"));

    QCOMPARE(verified(rig.prompter), QString());
    const auto box = rig.prompter.messages().first();
    QCOMPARE(box.text, QStringLiteral("Cannot open /dev/fake4: No such file or directory"));
    QCOMPARE(box.icon, Prompter::Icon::Warning);
    QCOMPARE(box.title, applicationTitle());
    QVERIFY(d->isVisible());
    // The port goes back to its old number 1 but is left closed. The open mark and the two send
    // commands must follow that state, or the menu would offer sending on a closed port.
    QCOMPARE(rig.port.commPort(), 1);
    QVERIFY(!rig.port.portOpen());
    QCOMPARE(rig.port.settings(), QStringLiteral("9600,n,8,1"));   // the sequence ended before it
    QVERIFY(rig.echoOn);                                           // echo changed at once
    QVERIFY(!rig.window.commandChecked(QStringLiteral("mnuOpen")));
    QVERIFY(!rig.window.commandEnabled(QStringLiteral("mnuSendText")));
    QVERIFY(!rig.window.commandEnabled(QStringLiteral("TransmitTextFile")));
    QVERIFY(rig.nothingSaved());

    // The selections are still there; OK again now changes the number of the closed port.
    QCOMPARE(shown(d.get(), "cboPort"), QStringLiteral("Com4"));
    // The port is closed by now, so this OK opens nothing that could fail, and the speed and echo
    // chosen earlier are stored with the number.
    click(d.get(), QStringLiteral("cmdOK"));
    QCOMPARE(verified(rig.prompter), QString());
    QVERIFY(!d->isVisible());
    QCOMPARE(rig.port.commPort(), 4);
    QVERIFY(!rig.port.portOpen());
    QCOMPARE(rig.saved("Settings"), QStringLiteral("2400,n,8,1"));
    QCOMPARE(rig.saved("Echo"), QStringLiteral("True"));
}

void TestPropertiesDialog::rejected_data()
{
    // The text in this column selects both the preparation and the expected message in rejected().
    QTest::addColumn<QString>("step");
    QTest::newRow("4 data bits, after a port change") << "data bits";
    QTest::newRow("no speed selected") << "no speed";
    QTest::newRow("settings refused by the device") << "device settings";
    QTest::newRow("flow control refused by the device") << "device flow";
}

void TestPropertiesDialog::rejected()
{
    QFETCH(QString, step);
    Rig rig(step == QLatin1String("device flow") ? new FlowRefusingDevice : new FakeSerialDevice);
    // The two device rows run on an open port and the other two on a closed one; the same flag is
    // compared with the port's state at the end.
    const bool open = step.startsWith(QLatin1String("device"));
    if (open)
        rig.port.setPortOpen(true);
    // The list has no 1000, so the dialog opens without a speed and OK has to work with an empty
    // one.
    if (step == QLatin1String("no speed"))
        rig.port.setSettings(QStringLiteral("1000,n,8,1"));

    auto d = rig.open();
    click(d.get(), QStringLiteral("optEcho1"));
    QString text;
    if (step == QLatin1String("data bits")) {
        choose(d.get(), "cboPort", QStringLiteral("Com7"));
        choose(d.get(), "cboDataBits", QStringLiteral("4"));
        try {
            // The expected message is taken from a scratch port that gets the same kind of
            // settings, so its wording is not repeated here. 4 data bits can be chosen in the
            // list, but the port refuses them.
            SerialPort(std::make_unique<FakeSerialDevice>(), {}).setSettings(QStringLiteral("9600,N,4,1"));
        } catch (const OperationError &e) {
            text = e.message();
        }
        // Had the scratch port accepted the settings, text would still be empty and the comparison
        // below would mean nothing.
        QVERIFY(!text.isEmpty());
    } else if (step == QLatin1String("no speed")) {
        try {
            SerialPort(std::make_unique<FakeSerialDevice>(), {}).setSettings(QStringLiteral(",N,8,1"));
        } catch (const OperationError &e) {
            text = e.message();
        }
        QVERIFY(!text.isEmpty());
    } else if (step == QLatin1String("device settings")) {
        choose(d.get(), "cboSpeed", QStringLiteral("256000"));
        text = QStringLiteral("The port refused the speed 256000");
        // Set once the port is open, so that the refusal meets the change made by OK.
        rig.device->setApplyError(text);
    } else {
        // Parity is changed along with flow control to show the order of the steps: the settings
        // end as 9600,e,8,1 while handshaking stays 0.
        choose(d.get(), "cboParity", QStringLiteral("Even"));
        click(d.get(), QStringLiteral("optFlow2"));
        text = QStringLiteral("The port refused the flow control");
    }

    rig.prompter.expectMessage(Prompter::Answer::Ok);
    click(d.get(), QStringLiteral("cmdOK"));

    QCOMPARE(verified(rig.prompter), QString());
    const auto box = rig.prompter.messages().first();
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, Prompter::Icon::Warning);
    QCOMPARE(box.buttons, Prompter::Buttons::Ok);
    QCOMPARE(box.title, applicationTitle());
    QVERIFY(d->isVisible());
    // Echo is switched before the step that fails, so it is on in all four rows, whereas nothing
    // is stored because saving comes last.
    QVERIFY(rig.echoOn);
    QVERIFY(rig.nothingSaved());
    QCOMPARE(rig.port.portOpen(), open);
    QCOMPARE(rig.port.handshaking(), 0);
    if (step == QLatin1String("data bits"))
        QCOMPARE(rig.port.commPort(), 7);   // the port change stays in effect
    if (step == QLatin1String("device flow"))
        QCOMPARE(rig.port.settings(), QStringLiteral("9600,e,8,1"));   // applied before the test
    else if (step != QLatin1String("no speed"))
        QCOMPARE(rig.port.settings(), QStringLiteral("9600,n,8,1"));
}

void TestPropertiesDialog::discarded_data()
{
    QTest::addColumn<bool>("titleBar");
    QTest::newRow("Cancel") << false;
    QTest::newRow("title bar close") << true;
}

void TestPropertiesDialog::discarded()
{
    QFETCH(bool, titleBar);
    Rig rig;
    rig.port.setPortOpen(true);
    auto d = rig.open();
    // Port, settings, echo and flow control all get a change, so that one slipping through shows
    // in a comparison below.
    choose(d.get(), "cboPort", QStringLiteral("Com9"));
    choose(d.get(), "cboSpeed", QStringLiteral("110"));
    choose(d.get(), "cboStopBits", QStringLiteral("2"));
    click(d.get(), QStringLiteral("optEcho1"));
    click(d.get(), QStringLiteral("optFlow2"));

    // Escape answers nothing.
    QTest::keyClick(d.get(), Qt::Key_Escape);
    QVERIFY(d->isVisible());

    if (titleBar)
        d->close();
    else
        click(d.get(), QStringLiteral("cmdCancel"));

    QVERIFY(!d->isVisible());
    QCOMPARE(d->result(), int(QDialog::Rejected));
    QVERIFY(rig.prompter.asked().isEmpty());
    QVERIFY(!rig.echoOn);
    QVERIFY(rig.nothingSaved());
    QCOMPARE(rig.port.commPort(), 1);
    QCOMPARE(rig.port.settings(), QStringLiteral("9600,n,8,1"));
    QCOMPARE(rig.port.handshaking(), 0);
    // The single opening is the one made before the dialog was shown.
    QCOMPARE(rig.device->openedNames().size(), 1);
    QVERIFY(rig.port.portOpen());
}

void TestPropertiesDialog::runIsModal()
{
    Rig rig;
    bool sawModal = false;
    // Has to be queued before run(), which blocks until the dialog is closed. The timer then fires
    // in the dialog's own event loop, where the function presses OK and so lets run() return.
    QTimer::singleShot(0, this, [&] {
        QDialog *d = nullptr;
        // run() creates the dialog itself and hands out no pointer, so it is found by its name
        // among the top-level windows.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmProperties") && w->isVisible())
                d = qobject_cast<QDialog *>(w);
        if (!d)
            return;   // run() would never return; the failure shows as a timeout
        sawModal = d->isModal() && QApplication::activeModalWidget() == d;
        choose(d, "cboSpeed", QStringLiteral("38400"));
        click(d, QStringLiteral("cmdOK"));
    });
    PropertiesDialogEditor editor(nullptr, rig.store);
    rig.command.run(editor);
    // Checked out here because a QVERIFY inside the lambda would only leave the lambda, not the
    // test.
    QVERIFY(sawModal);
    QCOMPARE(rig.port.settings(), QStringLiteral("38400,n,8,1"));
    QCOMPARE(rig.saved("Settings"), QStringLiteral("38400,n,8,1"));
}

void TestPropertiesDialog::deviceChooser_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("port closed") << "closed";
    QTest::newRow("port open: reopened on the new device") << "open";
    QTest::newRow("reopening fails: the old device comes back") << "fails";
}

void TestPropertiesDialog::deviceChooser()
{
    QFETCH(QString, how);
    Rig rig;
    // Both ports get a stored device, so that a change to Com1 can be told from one that also
    // touches Com2.
    rig.store.setPortDevice(1, QStringLiteral("/dev/ttyS0"));
    rig.store.setPortDevice(2, QStringLiteral("/dev/ttyUSB1"));
    if (how != "closed")
        rig.port.setPortOpen(true);
    auto d = rig.open();
    const QString byId = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    // The found devices are given by the test, so the list does not depend on the machine. The
    // second one has no by-id name and carries the same path in all three places.
    d->setFoundDevices({{byId, "/dev/ttyUSB0", "FTDI FT232R USB UART, serial A50285BI, /dev/ttyUSB0"},
                        {"/dev/ttyS0", "/dev/ttyS0", "/dev/ttyS0"}});

    // Each Com entry shows the device behind it; the device list offers the by-id name of a USB adapter.
    QComboBox *ports = list(d.get(), "cboPort");
    // Index 1 is Com2. The device is kept in a data role of its own, so the text of the entry
    // stays "Com2".
    QCOMPARE(ports->itemData(1, Qt::UserRole + 1).toString(), QStringLiteral("/dev/ttyUSB1"));
    QComboBox *devices = list(d.get(), "cboDevice");
    QCOMPARE(entries(devices), QStringList({byId, "/dev/ttyS0"}));
    // Filling the list must not select its first entry: the device stored for Com1 is still shown.
    QCOMPARE(devices->currentText(), QStringLiteral("/dev/ttyS0"));
    devices->setCurrentIndex(0);
    QCOMPARE(devices->currentText(), byId);
    QCOMPARE(d->findChild<QLabel *>(QStringLiteral("lblPortDevice"))->text(),
             QStringLiteral("FTDI FT232R USB UART, serial A50285BI, /dev/ttyUSB0"));

    if (how == "fails") {
        // Set while the port is already open, so it is the reopening on the new device that fails.
        rig.device->setOpenError(QStringLiteral("No such file or directory"));
        rig.prompter.expectMessage(Prompter::Answer::Ok);
    }
    click(d.get(), QStringLiteral("cmdOK"));
    QCOMPARE(verified(rig.prompter), QString());
    const QString stored = rig.store.value(QStringLiteral("Ports"), QStringLiteral("Com1"));
    if (how == "fails") {
        // After the failure Com1 has its earlier device again, while the dialog stays up for
        // another choice and the port stays closed.
        QCOMPARE(stored, QStringLiteral("/dev/ttyS0"));
        QVERIFY(d->isVisible());
        QVERIFY(!rig.port.portOpen());
        QVERIFY(rig.nothingSaved());
        return;
    }
    // The port number is still 1; the changed device alone is enough for OK to store it and to
    // reopen an open port.
    QCOMPARE(stored, byId);
    QCOMPARE(rig.store.value(QStringLiteral("Ports"), QStringLiteral("Com2")), QStringLiteral("/dev/ttyUSB1"));
    QVERIFY(!d->isVisible());
    QCOMPARE(rig.port.portOpen(), how == "open");
    QCOMPARE(rig.device->openedNames().size(), how == "open" ? 2 : 0);   // closed and opened again
    QCOMPARE(rig.saved("CommPort"), QStringLiteral("1"));
}

void TestPropertiesDialog::reconnectOption()
{
    Rig rig;
    auto d = rig.open();
    auto *option = d->findChild<QCheckBox *>(QStringLiteral("chkReconnect"));
    QVERIFY(option);
    QVERIFY(option->isChecked());   // on unless turned off
    // Pressed near its left edge, where the box is drawn. The middle of a wide check box can lie
    // beyond its text, and a click there would not switch it.
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
    click(d.get(), QStringLiteral("cmdOK"));
    QCOMPARE(rig.store.value(QStringLiteral("Ports"), QStringLiteral("Reconnect")), QStringLiteral("False"));
    QVERIFY(!rig.store.reconnect());
    QCOMPARE(rig.command.current().reconnect, false);
    // A second dialog on the same store must come up with the option off, which shows that the
    // stored value is read back.
    auto again = rig.open();
    QVERIFY(!again->findChild<QCheckBox *>(QStringLiteral("chkReconnect"))->isChecked());
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestPropertiesDialog)
#include "tst_propertiesdialog.moc"
