// SPDX-License-Identifier: GPL-3.0-or-later
// Transmit Text File, end to end: a real SerialPort on the slave side of a pseudo-terminal, a
// thread draining the master side, files chosen through the scripted dialog.
#include "masterdrain.h"
#include "modem/cancelwindow.h"
#include "modem/texttransmitter.h"
#include "modem/transmitstate.h"
#include "serial/qserialportdevice.h"
#include "serial/serialport.h"
#include "support/eventloop.h"
#include "support/fakeclock.h"
#include "support/fakewindowcontrols.h"
#include "support/ptypair.h"
#include "support/scriptedprompter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

class FakeCancelWindow : public CancelWindow
{
public:
    void setLabelText(const QString &text) override { label = text; }
    void setProgress(qint64 sent, qint64 total) override { progress.append({sent, total}); }
    void setNotice(const QString &text) override { notices.append(text); }
    void showWindow() override
    {
        shown = true;
        ++shows;
    }
    void hideWindow() override { shown = false; }

    QString label;
    QList<QPair<qint64, qint64>> progress;
    QStringList notices;
    bool shown = false;
    int shows = 0;
};

struct Rig
{
    Rig()
    {
        const QString name = pty.slaveName();
        port = std::make_unique<SerialPort>(std::make_unique<QSerialPortDevice>(), [name](int) { return name; });
        transmitter = std::make_unique<TextTransmitter>(*port, window, prompter, cancelWindow, transmit, clock);
    }
    QString writeFile(const QString &name, qint64 size)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        QRandomGenerator rng{quint32(size)};
        QByteArray data(int(size), Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i)
            data[int(i)] = char(i < 256 ? i : rng.bounded(256));   // every byte value, then noise
        f.write(data);
        return path;
    }
    bool commandEnabled() const
    {
        return window.commandEnabled(QStringLiteral("mnuSendText"))
            && window.commandEnabled(QStringLiteral("TransmitTextFile"));
    }
    static bool fileHeldOpen(const QString &path)
    {
        const QString target = QFileInfo(path).canonicalFilePath();
        const auto fds = QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System);
        for (const QFileInfo &fd : fds)
            if (fd.symLinkTarget() == target)
                return true;
        return false;
    }

    PtyPair pty;
    QTemporaryDir dir;
    FakeWindowControls window;
    ScriptedPrompter prompter;
    FakeCancelWindow cancelWindow;
    TransmitState transmit;
    FakeClock clock;
    std::unique_ptr<SerialPort> port;
    std::unique_ptr<TextTransmitter> transmitter;
};

QByteArray sha1(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex();
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}   // namespace

class TestTextTransmitter : public QObject
{
    Q_OBJECT
private slots:
    void sendsExactlyTheFile_data();
    void sendsExactlyTheFile();
    void missingFileAsksAgain();
    void interruptedDuringWait_data();
    void interruptedDuringWait();
};

void TestTextTransmitter::sendsExactlyTheFile_data()
{
    // Sizes in blocks of the port's output buffer plus bytes.
    QTest::addColumn<int>("blocks");
    QTest::addColumn<int>("extra");
    QTest::newRow("empty") << 0 << 0;
    QTest::newRow("shorter than a block") << 0 << 100;
    QTest::newRow("exactly one block") << 1 << 0;
    QTest::newRow("longer than a block") << 3 << 17;
    QTest::newRow("more than the line holds at once") << 2000 << 1;
}

void TestTextTransmitter::sendsExactlyTheFile()
{
    QFETCH(int, blocks);
    QFETCH(int, extra);
    Rig rig;
    QVERIFY2(rig.pty.isValid(), qPrintable(rig.pty.errorString()));
    rig.port->setPortOpen(true);
    const int blockSize = rig.port->outBufferSize();
    const qint64 size = qint64(blocks) * blockSize + extra;
    const QString path = rig.writeFile(QStringLiteral("send.txt"), size);
    QVERIFY(!path.isEmpty());

    MasterDrain drain(rig.pty.masterFd());
    drain.start();
    rig.prompter.expectFile(path);
    rig.transmitter->transmitTextFile();
    QVERIFY(runUntil([&] { return !rig.transmitter->running(); }, 30000));   // block by block
    QString why;
    QVERIFY2(rig.prompter.verify(&why), qPrintable(why));

    // Everything has left the port; give a stray extra byte time to show.
    QTRY_COMPARE_WITH_TIMEOUT(drain.count(), size, 5000);
    QTest::qWait(100);
    drain.stop();
    const QByteArray received = drain.bytes();
    QCOMPARE(received.size(), int(size));
    QCOMPARE(sha1(received), sha1(fileBytes(path)));

    const auto dialog = rig.prompter.asked().constFirst();
    QCOMPARE(dialog.text, QStringLiteral("Send Text File"));
    QCOMPARE(dialog.title, QStringLiteral("Text Files (*.TXT)|*.txt|All Files (*.*)|*.*"));
    QCOMPARE(dialog.defaultText, QString());

    // The progress at the start and at the end; between them at most every 100 ms by the clock,
    // which stands still here.
    const auto &progress = rig.cancelWindow.progress;
    QCOMPARE(progress.size(), 2);
    QCOMPARE(progress.constFirst(), qMakePair(qint64(0), size));
    QCOMPARE(progress.constLast(), qMakePair(size, size));
    QCOMPARE(rig.window.panelText("Status"),
             QStringLiteral("Status: Sent %1 bytes in 0.0 s").arg(QLocale(QLocale::English).toString(size)));
    QVERIFY(rig.cancelWindow.notices.join(QString()).isEmpty());

    QCOMPARE(rig.cancelWindow.label, QStringLiteral("Transmitting Text File - ") + path);
    QCOMPARE(rig.cancelWindow.shows, 1);
    QVERIFY(!rig.cancelWindow.shown);
    QVERIFY(rig.transmit.cancelTransmit);
    QVERIFY(rig.commandEnabled());
    QVERIFY(!Rig::fileHeldOpen(path));
}

void TestTextTransmitter::missingFileAsksAgain()
{
    Rig rig;
    rig.port->setPortOpen(true);
    const QString missing = rig.dir.filePath(QStringLiteral("missing.txt"));
    rig.prompter.expectFile(missing);
    rig.prompter.expectMessage(Prompter::Answer::Ok);
    rig.prompter.expectFile(rig.dir.path());   // a folder is no file to send either
    rig.prompter.expectMessage(Prompter::Answer::Ok);
    rig.prompter.expectFileCancel();
    rig.transmitter->transmitTextFile();
    QString why;
    QVERIFY2(rig.prompter.verify(&why), qPrintable(why));

    const auto messages = rig.prompter.messages();
    QCOMPARE(messages.at(0).text, missing + QStringLiteral(" not found!"));
    QCOMPARE(messages.at(0).icon, Prompter::Icon::Warning);
    QCOMPARE(messages.at(1).text, rig.dir.path() + QStringLiteral(" not found!"));
    QCOMPARE(rig.cancelWindow.shows, 0);
    QVERIFY(rig.transmit.cancelTransmit);
    QVERIFY(rig.commandEnabled());
    QCOMPARE(rig.pty.readMaster(100), QByteArray());
}

void TestTextTransmitter::interruptedDuringWait_data()
{
    QTest::addColumn<bool>("closePort");
    QTest::newRow("Cancel pressed") << false;
    QTest::newRow("port closed meanwhile") << true;
}

void TestTextTransmitter::interruptedDuringWait()
{
    // Nobody reads the far end, so the line fills and the transmission waits after a block
    // until the operator acts.
    QFETCH(bool, closePort);
    Rig rig;
    rig.clock.setAutoStep(2500);   // every look at the clock is two and a half seconds later
    rig.port->setPortOpen(true);
    const int blockSize = rig.port->outBufferSize();
    const qint64 size = 4 * 1024 * 1024;
    const QString path = rig.writeFile(QStringLiteral("big.txt"), size);

    qint64 sentWhenStopped = -1;
    bool commandDisabledMeanwhile = false;
    QTimer::singleShot(300, [&] {
        sentWhenStopped = rig.cancelWindow.progress.constLast().first;
        commandDisabledMeanwhile = !rig.window.commandEnabled(QStringLiteral("mnuSendText"));
        QVERIFY(rig.cancelWindow.shown);
        if (closePort)
            rig.port->setPortOpen(false);
        else
            rig.transmit.cancelTransmit = true;   // what Command1 does
    });
    rig.prompter.expectFile(path);
    if (closePort)
        rig.prompter.expectMessage(Prompter::Answer::Ok);   // the next write fails
    rig.transmitter->transmitTextFile();
    QVERIFY(runUntil([&] { return !rig.transmitter->running(); }, 30000));
    QString why;
    QVERIFY2(rig.prompter.verify(&why), qPrintable(why));

    QVERIFY(commandDisabledMeanwhile);
    const qint64 sent = rig.cancelWindow.progress.constLast().first;
    QVERIFY2(sent > 0 && sent < size, qPrintable(QString::number(sent)));
    QCOMPARE(sent % blockSize, 0);
    // Stopped after the block that was waiting: nothing more was read or written.
    QCOMPARE(sent, sentWhenStopped);
    QVERIFY(rig.transmit.cancelTransmit);
    QVERIFY(!rig.cancelWindow.shown);
    // Enabled again only when there is a port to send to.
    QCOMPARE(rig.commandEnabled(), !closePort);
    const QString of = QStringLiteral("%1 of %2 bytes")
                           .arg(QLocale(QLocale::English).toString(sent), QLocale(QLocale::English).toString(size));
    QCOMPARE(rig.window.panelText("Status"),
             closePort ? QStringLiteral("Status: Stopped after %1: Operation valid only when the port is open").arg(of)
                       : QStringLiteral("Status: Cancelled after %1").arg(of));
    if (!closePort) {
        // The far end read nothing: after five seconds the cancel window says so, second by
        // second, and the notice goes when the transmission ends.
        const QStringList notices = rig.cancelWindow.notices.filter(QStringLiteral("nothing sent"));
        QVERIFY2(!notices.isEmpty(), qPrintable(rig.cancelWindow.notices.join('|')));
        QCOMPARE(notices.constFirst(),
                 QStringLiteral("waiting for the far end: nothing sent for 5 s; flow control none"));
        QVERIFY(rig.cancelWindow.notices.constLast().isEmpty());
    }
    QVERIFY(!Rig::fileHeldOpen(path));

    if (!closePort) {
        // What went out is the file's beginning, byte for byte.
        MasterDrain drain(rig.pty.masterFd());
        drain.start();
        QTRY_COMPARE_WITH_TIMEOUT(drain.count(), sent, 5000);
        QTest::qWait(100);
        drain.stop();
        QCOMPARE(sha1(drain.bytes()), sha1(fileBytes(path).left(int(sent))));
    }
}

QTEST_GUILESS_MAIN(TestTextTransmitter)
#include "tst_texttransmitter.moc"
