// SPDX-License-Identifier: GPL-3.0-or-later
// End to end on a pseudo-terminal: what the operator chooses in the dialog is what the device's
// line settings show, and it comes back after a restart through the settings file.
#include "config/portproperties.h"
#include "config/propertiesdialog.h"
#include "config/settingsstore.h"
#include "serial/qserialportdevice.h"
#include "serial/serialport.h"
#include "support/fakewindowcontrols.h"
#include "support/ptypair.h"
#include "support/scriptedprompter.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kPtyPort = 3;

// Linux pseudo-terminals force 8 data bits and no parity bit whatever is set on them (the port
// refuses such a format rather than change it silently); speed, stop bits and flow control are
// kept. This tells whether this kernel's pseudo-terminals can carry the other formats.
bool ptyKeepsCharacterFormat()
{
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return false;
    termios t;
    bool kept = false;
    if (::tcgetattr(slave, &t) == 0) {
        t.c_cflag = (t.c_cflag & ~CSIZE) | CS7 | PARENB;
        kept = ::tcsetattr(slave, TCSANOW, &t) == 0 && ::tcgetattr(slave, &t) == 0 && (t.c_cflag & CSIZE) == CS7
            && (t.c_cflag & PARENB);
    }
    ::close(slave);
    ::close(master);
    return kept;
}

// Puts the pty back to 9600 8N1 without flow control, so that a restore must set everything.
void resetLine(int fd)
{
    termios t;
    QVERIFY(::tcgetattr(fd, &t) == 0);
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8;
    t.c_iflag &= ~(IXON | IXOFF);
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    QVERIFY(::tcsetattr(fd, TCSANOW, &t) == 0);
}

struct Expected
{
    qint64 speed;
    tcflag_t size;
    bool parityBit, odd, stick, twoStop, rtsCts, xonXoff;
};

void checkLine(const PtyPair &pty, const Expected &e)
{
    const auto t = pty.slaveTermios();
    QVERIFY(t.has_value());
    QCOMPARE(pty.slaveSpeed(), e.speed);
    QCOMPARE(bool(t->c_cflag & CSTOPB), e.twoStop);
    QCOMPARE(bool(t->c_cflag & PARENB), e.parityBit);
    // Odd and stick parity mean something only with the parity bit on (QSerialPort leaves them
    // behind when it switches parity off).
    if (e.parityBit) {
        QCOMPARE(bool(t->c_cflag & PARODD), e.odd);
        QCOMPARE(bool(t->c_cflag & CMSPAR), e.stick);
    }
    QCOMPARE(bool(t->c_cflag & CRTSCTS), e.rtsCts);
    QCOMPARE(bool(t->c_iflag & IXON), e.xonXoff);
    QCOMPARE(bool(t->c_iflag & IXOFF), e.xonXoff);
    QVERIFY(!(t->c_iflag & IXANY));   // only XON restarts the output, not any byte from the unit
    QCOMPARE(t->c_cflag & CSIZE, e.size);
}

}   // namespace

Q_DECLARE_METATYPE(Expected)

class TestPropertiesPty : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void choiceReachesDevice_data();
    void choiceReachesDevice();

private:
    bool m_formatKept = false;
};

void TestPropertiesPty::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_formatKept = ptyKeepsCharacterFormat();
    if (!m_formatKept)
        qInfo("this kernel's pseudo-terminals carry 8 data bits without parity only: "
              "other formats are expected to be refused");
}

void TestPropertiesPty::choiceReachesDevice_data()
{
    QTest::addColumn<QStringList>("choice");   // speed, parity, data bits, stop bits
    QTest::addColumn<int>("flow");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<Expected>("line");

    QTest::newRow("19200 none 8 2") << QStringList{"19200", "None", "8", "2"} << 0 << "19200,n,8,2"
                                    << Expected{19200, CS8, false, false, false, true, false, false};
    QTest::newRow("2400 none 8 1, Xon/Xoff") << QStringList{"2400", "None", "8", "1"} << 1 << "2400,n,8,1"
                                             << Expected{2400, CS8, false, false, false, false, false, true};
    QTest::newRow("115200 none 8 1, RTS") << QStringList{"115200", "None", "8", "1"} << 2 << "115200,n,8,1"
                                          << Expected{115200, CS8, false, false, false, false, true, false};
    QTest::newRow("56000 none 8 2, Xon/RTS") << QStringList{"56000", "None", "8", "2"} << 3 << "56000,n,8,2"
                                             << Expected{56000, CS8, false, false, false, true, true, true};
    // Formats a pseudo-terminal cannot carry on Linux: refused there, applied where the driver
    // keeps them.
    QTest::newRow("19200 even 7 2") << QStringList{"19200", "Even", "7", "2"} << 0 << "19200,e,7,2"
                                    << Expected{19200, CS7, true, false, false, true, false, false};
    QTest::newRow("9600 mark 8 1, RTS") << QStringList{"9600", "Mark", "8", "1"} << 2 << "9600,m,8,1"
                                        << Expected{9600, CS8, true, true, true, false, true, false};
    QTest::newRow("2400 space 5 1.5") << QStringList{"2400", "Space", "5", "1.5"} << 1 << "2400,s,5,1.5"
                                      << Expected{2400, CS5, true, false, true, true, false, true};
    QTest::newRow("4800 odd 6 1") << QStringList{"4800", "Odd", "6", "1"} << 0 << "4800,o,6,1"
                                  << Expected{4800, CS6, true, true, false, false, false, false};
}

void TestPropertiesPty::choiceReachesDevice()
{
    QFETCH(QStringList, choice);
    QFETCH(int, flow);
    QFETCH(QString, settings);
    QFETCH(Expected, line);
    const bool accepted = m_formatKept || (line.size == CS8 && !line.parityBit);

    PtyPair pty;
    QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Kestrun Terminal.ini"));
    const QString slave = pty.slaveName();
    const auto resolver = [slave](int n) {
        return n == kPtyPort ? slave : QStringLiteral("/nonexistent/kt-port%1").arg(n);
    };

    {
        SerialPort port(std::make_unique<QSerialPortDevice>(), resolver);
        SettingsStore store(ini);
        store.setValue(QStringLiteral("Ports"), QStringLiteral("Com%1").arg(kPtyPort), slave);
        ScriptedPrompter prompter;
        FakeWindowControls window;
        bool echoOn = false;
        port.setCommPort(kPtyPort);
        port.setPortOpen(true);
        const QString before = port.settings();

        PortPropertiesCommand command(port, store, prompter, window, echoOn);
        PropertiesDialog d(command.current(), store, [&](const PortProperties &p) { return command.apply(p); });
        d.show();
        const char *lists[] = {"cboSpeed", "cboParity", "cboDataBits", "cboStopBits"};
        for (int i = 0; i < 4; ++i) {
            auto *box = d.findChild<QComboBox *>(QLatin1String(lists[i]));
            box->setCurrentIndex(box->findText(choice.at(i)));
            QVERIFY(box->currentIndex() >= 0);
        }
        QTest::mouseClick(d.findChild<QRadioButton *>(QStringLiteral("optFlow%1").arg(flow)), Qt::LeftButton);
        QTest::mouseClick(d.findChild<QRadioButton *>(QStringLiteral("optEcho1")), Qt::LeftButton);
        if (!accepted)
            prompter.expectMessage(Prompter::Answer::Ok);
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);

        QString why;
        QVERIFY2(prompter.verify(&why), qPrintable(why));
        QVERIFY(port.portOpen());
        if (!accepted) {
            // The device's own refusal is shown; the line and the store keep what they had.
            const auto box = prompter.messages().first();
            QCOMPARE(box.icon, Prompter::Icon::Warning);
            QVERIFY2(box.text.contains(slave), qPrintable(box.text));
            QVERIFY(d.isVisible());
            QCOMPARE(port.settings(), before);
            QVERIFY(store.value(QStringLiteral("Properties"), QStringLiteral("Settings")).isEmpty());
            checkLine(pty, Expected{9600, CS8, false, false, false, false, false, false});
            return;
        }
        QVERIFY(!d.isVisible());
        QCOMPARE(port.settings(), settings);
        checkLine(pty, line);
    }

    // The program ends (the port closes), the line is reset, and the next run restores it.
    resetLine(pty.masterFd());
    SettingsStore store(ini);
    SerialPort port(std::make_unique<QSerialPortDevice>(), resolver);
    ScriptedPrompter prompter;
    bool echoOn = false;
    restorePortConfiguration(port, store, prompter, echoOn);
    QString why;
    QVERIFY2(prompter.verify(&why), qPrintable(why));
    QCOMPARE(port.settings(), settings);
    QCOMPARE(port.commPort(), kPtyPort);
    QCOMPARE(port.handshaking(), flow);
    QVERIFY(echoOn);
    port.setPortOpen(true);
    checkLine(pty, line);
}

QTEST_MAIN(TestPropertiesPty)
#include "tst_propertiespty.moc"
