// SPDX-License-Identifier: GPL-3.0-or-later
// The traffic view's data: how bytes are shown, the ring and its commits, the traffic file, and the
// View menu's traffic commands.
#include "support/fakewindowcontrols.h"
#include "support/scriptedprompter.h"
#include "terminal/trafficcommands.h"
#include "terminal/trafficformat.h"
#include "terminal/trafficmodel.h"
#include "terminal/trafficrecorder.h"

#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Direction = TrafficFormat::Direction;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// 2024-03-01 09:05:07.042 local time.
qint64 aTime()
{
    return QDateTime(QDate(2024, 3, 1), QTime(9, 5, 7, 42)).toMSecsSinceEpoch();
}

}   // namespace

class TestTraffic : public QObject
{
    Q_OBJECT
private slots:
    void rendering_data();
    void rendering();
    void lines();
    void ringKeepsTheLastEntries();
    void memoryStaysFlatUnderAFlood();
    void bytesSurviveTheRingsTurn();
    void commitsAreBatched();
    void longChunksAreSplit();
    void entriesKeepOnlyTheirBytes();
    void file();
    void fileThatFailsIsClosed();
    void saveAs();
    void fileCommand();
};

void TestTraffic::rendering_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("visible");
    QTest::addColumn<QString>("hex");

    QTest::newRow("request") << QByteArray("$01\r") << "$01<CR>"
                             << "24 30 31 0D";
    QTest::newRow("CR LF") << QByteArray("OK\r\n") << "OK<CR><LF>"
                           << "4F 4B 0D 0A";
    QTest::newRow("escape") << QByteArray("\x1b[2J") << "<1B>[2J"
                            << "1B 5B 32 4A";
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << "a<00>b"
                         << "61 00 62";
    QTest::newRow("backspace, tab, DEL") << QByteArray("\b\t\x7f") << "<08><09><7F>"
                                         << "08 09 7F";
    QTest::newRow("high bytes") << QByteArray("\x80\xe9\xff") << "<80><E9><FF>"
                                << "80 E9 FF";
    // "<" is shown as a byte so that a text that reads "<CR>" is never taken for a CR.
    QTest::newRow("the marks themselves") << QByteArray("<CR>") << "<3C>CR>"
                                          << "3C 43 52 3E";
    QTest::newRow("space and tilde") << QByteArray(" ~") << " ~"
                                     << "20 7E";
    QTest::newRow("empty") << QByteArray() << ""
                           << "";
}

void TestTraffic::rendering()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, visible);
    QFETCH(QString, hex);
    QCOMPARE(TrafficFormat::visible(bytes), visible);
    QCOMPARE(TrafficFormat::hex(bytes), hex);
}

void TestTraffic::lines()
{
    QCOMPARE(TrafficFormat::line(aTime(), Direction::Received, "$01\r", false),
             QStringLiteral("09:05:07.042 RX $01<CR>"));
    QCOMPARE(TrafficFormat::line(aTime(), Direction::Sent, "$7 \r", true),
             QStringLiteral("09:05:07.042 TX 24 37 20 0D"));
    // A note is the program's own text, shown as it is in both forms.
    QCOMPARE(TrafficFormat::line(aTime(), Direction::Note, "closed <ok>", true),
             QStringLiteral("09:05:07.042 -- closed <ok>"));
}

void TestTraffic::ringKeepsTheLastEntries()
{
    // Short lines: the newest entries stay, the oldest go, and the ring stays within its bound.
    TrafficModel model;
    QCOMPARE(model.memoryLimit(), qint64(2) << 20);
    const int total = 300000;
    for (int i = 0; i < total; ++i) {
        model.append(i, Direction::Received, QByteArray::number(i));
        if (i % 5000 == 0)
            model.commit();
    }
    model.commit();
    QVERIFY(model.memoryUsed() <= model.memoryLimit());
    const int rows = model.rowCount();
    // Each takes at most 38 bytes (its record, the view's row, six digits) and the ring is near full.
    QVERIFY2(rows > model.memoryLimit() / 48 && rows < total, qPrintable(QString::number(rows)));
    QCOMPARE(model.entry(0).bytes, QByteArray::number(total - rows));
    QCOMPARE(model.entry(rows - 1).bytes, QByteArray::number(total - 1));

    // More waiting than the ring holds at one commit: only the newest stay.
    TrafficModel small(TrafficModel::MinimumMemoryLimit);
    for (int i = 0; i < 100; ++i)
        small.append(i, Direction::Sent, QByteArray(1000, 'a') + QByteArray::number(i));
    small.commit();
    QVERIFY(small.memoryUsed() <= small.memoryLimit());
    QVERIFY(small.rowCount() < 400);   // each chunk is four entries of at most 256 bytes
    QCOMPARE(small.entry(small.rowCount() - 1).bytes, (QByteArray(1000, 'a') + "99").mid(768));
}

void TestTraffic::memoryStaysFlatUnderAFlood()
{
    // 30 MiB of a line without CR, in reads of 4 KiB: the ring never takes more than its bound,
    // with commits as the screen makes them or none at all.
    for (const bool commits : {true, false}) {
        TrafficModel model;
        model.setCommitScheduler([] {});   // no timer: only the commits made here
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        const QByteArray read(4096, 'z');
        qint64 most = 0;
        for (int i = 0; i < (30 << 20) / read.size(); ++i) {
            model.append(i, Direction::Received, read);
            if (commits && i % 8 == 0)
                model.commit();
            most = qMax(most, model.memoryUsed());
        }
        model.commit();
        QVERIFY2(most <= model.memoryLimit(), qPrintable(QStringLiteral("%1 bytes at most").arg(most)));
        QVERIFY(model.memoryUsed() <= model.memoryLimit());
        QVERIFY(model.rowCount() > 0);
        // The view sees the oldest rows go at a commit or a sixteenth of the bound at a time, not
        // per entry (16 entries per read).
        const int commitsMade = commits ? (30 << 20) / read.size() / 8 + 1 : 1;
        QVERIFY2(removed.count() <= commitsMade + (30 << 20) / (model.memoryLimit() / TrafficModel::RoomFraction) + 1,
                 qPrintable(QString::number(removed.count())));
    }
}

void TestTraffic::bytesSurviveTheRingsTurn()
{
    // Entries of every length, an empty note among them, over many rounds of the ring: each row
    // still holds its own bytes while the oldest blocks of the packed store go.
    TrafficModel model(TrafficModel::MinimumMemoryLimit);
    auto bytesOf = [](int i) {
        return i % 97 == 0 ? QByteArray() : QByteArray(i % 300, char('a' + i % 26)) + QByteArray::number(i);
    };
    int appended = 0;
    for (int round = 0; round < 40; ++round) {
        for (int k = 0; k < 50; ++k, ++appended)
            model.append(appended, appended % 97 == 0 ? Direction::Note : Direction::Received, bytesOf(appended));
        model.commit();
    }
    QVERIFY(model.rowCount() > 0 && model.rowCount() < appended);
    // A chunk over 256 bytes is two entries: count back from the newest.
    int row = model.rowCount() - 1;
    for (int i = appended - 1; row >= 0; --i) {
        const QByteArray whole = bytesOf(i);
        const bool split = i % 97 != 0 && whole.size() > TrafficModel::MaxEntryBytes;
        if (split) {
            QCOMPARE(model.entry(row).bytes, whole.mid(TrafficModel::MaxEntryBytes));
            if (--row < 0)
                break;
            QCOMPARE(model.entry(row).bytes, whole.left(TrafficModel::MaxEntryBytes));
        } else {
            QCOMPARE(model.entry(row).bytes, whole);
        }
        QCOMPARE(model.entry(row).time, qint64(i));
        --row;
    }
}

void TestTraffic::commitsAreBatched()
{
    // 64 KiB hold about 1,900 one-byte entries (32 bytes each with the view's row, and their
    // block of 4 KiB); at a commit past 60 KiB the oldest go down to it.
    TrafficModel model(TrafficModel::MinimumMemoryLimit);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    for (int i = 0; i < 930; ++i)
        model.append(i, Direction::Received, "x");
    QCOMPARE(model.rowCount(), 0);         // nothing for the view until the commit
    QTRY_COMPARE(model.rowCount(), 930);   // the commit timer
    QCOMPARE(inserted.count(), 1);
    for (int i = 0; i < 930; ++i)
        model.append(i, Direction::Sent, "y");
    QCOMPARE(removed.count(), 0);   // within the bound: nothing goes before the commit
    model.commit();
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(removed.count(), 1);   // the oldest go in one step
    QVERIFY(model.rowCount() < 1860);
    QVERIFY(model.memoryUsed() <= model.memoryLimit() - model.memoryLimit() / TrafficModel::RoomFraction);
    QVERIFY(model.memoryUsed() <= model.memoryLimit());
    QCOMPARE(model.data(model.index(0, TrafficModel::DirectionColumn)).toString(), QStringLiteral("RX"));
    QCOMPARE(model.data(model.index(model.rowCount() - 1, TrafficModel::DirectionColumn)).toString(),
             QStringLiteral("TX"));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setHex(true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model.data(model.index(model.rowCount() - 1, TrafficModel::BytesColumn)).toString(), QStringLiteral("79"));
    model.clear();
    QCOMPARE(model.rowCount(), 0);
}

void TestTraffic::longChunksAreSplit()
{
    TrafficModel model;
    QByteArray chunk(TrafficModel::MaxEntryBytes * 2 + 88, 'v');
    chunk[0] = '\0';
    model.append(aTime(), Direction::Received, chunk);
    model.commit();
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.entry(0).bytes.size(), TrafficModel::MaxEntryBytes);
    QCOMPARE(model.entry(2).bytes.size(), 88);
    QCOMPARE(model.entry(0).bytes + model.entry(1).bytes + model.entry(2).bytes, chunk);
}

void TestTraffic::entriesKeepOnlyTheirBytes()
{
    // A read hands over a few bytes in a buffer of many kilobytes; an entry that shared it would
    // keep it all, and a full ring would hold gigabytes.
    QByteArray read;
    read.reserve(64 * 1024);
    read.append("$01\r");
    TrafficModel model;
    model.append(aTime(), Direction::Received, read);
    model.commit();
    QCOMPARE(model.entry(0).bytes, QByteArray("$01\r"));
    QVERIFY(model.entry(0).bytes.capacity() < 1024);
}

void TestTraffic::file()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("traffic.txt");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("earlier\n");
    old.close();

    TrafficRecorder recorder;
    QString error;
    QVERIFY(recorder.startFile(path, true, &error));
    recorder.record(aTime(), Direction::Received, "$01\r");
    recorder.record(aTime(), Direction::Sent, QByteArray(300, 'w'));   // one line per chunk in the file
    recorder.model().setHex(true);
    recorder.record(aTime(), Direction::Sent, "$OK\r");
    QTRY_COMPARE(readAll(path).count('\n'), 4);   // written shortly after, without stopping
    recorder.stopFile();
    QCOMPARE(readAll(path),
             "earlier\n09:05:07.042 RX $01<CR>\n09:05:07.042 TX " + QByteArray(300, 'w')
                 + "\n09:05:07.042 TX 24 4F 4B 0D\n");
    recorder.record(aTime(), Direction::Sent, "after");
    QVERIFY(!readAll(path).contains("after"));

    QVERIFY(recorder.startFile(path, false, &error));   // replaced
    recorder.stopFile();
    QCOMPARE(readAll(path), QByteArray());
    QVERIFY(!recorder.startFile(dir.filePath("no/such/folder.txt"), true, &error));
    QVERIFY(!error.isEmpty());
}

void TestTraffic::fileThatFailsIsClosed()
{
    TrafficRecorder recorder;
    QString error;
    QVERIFY(recorder.startFile(QStringLiteral("/dev/full"), true, &error));
    QSignalSpy failed(&recorder, &TrafficRecorder::fileFailed);
    recorder.record(aTime(), Direction::Received, "x");
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("/dev/full"));
    QVERIFY(!recorder.fileOpen());
    recorder.model().commit();
    QCOMPARE(recorder.model().rowCount(), 1);   // the view still has it
}

void TestTraffic::saveAs()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("saved.txt");
    TrafficRecorder recorder;
    FakeWindowControls window;
    ScriptedPrompter prompter;
    TrafficCommands commands(recorder, window, prompter);
    recorder.record(aTime(), Direction::Received, "$R\r");
    recorder.model().commit();
    recorder.record(aTime(), Direction::Sent, "$R\r");   // still waiting for its commit: saved too

    prompter.expectFile(path);
    commands.saveAs();
    const QByteArray saved("09:05:07.042 RX $R<CR>\n09:05:07.042 TX $R<CR>\n");
    QCOMPARE(readAll(path), saved);

    // An existing file: No asks again, Cancel gives up, Yes replaces.
    commands.toggleHex();
    QVERIFY(window.commandChecked("mnuTrafficHex"));
    prompter.expectFile(path);
    prompter.expectMessage(Prompter::Answer::No);
    prompter.expectFile(path);
    prompter.expectMessage(Prompter::Answer::Cancel);
    commands.saveAs();
    QCOMPARE(readAll(path), saved);
    prompter.expectFile(path);
    prompter.expectMessage(Prompter::Answer::Yes);
    commands.saveAs();
    QCOMPARE(readAll(path), QByteArray("09:05:07.042 RX 24 52 0D\n09:05:07.042 TX 24 52 0D\n"));
    QCOMPARE(prompter.messages().at(0).text, QStringLiteral("Replace existing file - %1?").arg(path));

    prompter.expectFile(dir.filePath("no/such/folder.txt"));
    prompter.expectMessage(Prompter::Answer::Ok);   // the failure is shown
    commands.saveAs();
    QString why;
    QVERIFY2(prompter.verify(&why), qPrintable(why));
}

void TestTraffic::fileCommand()
{
    QTemporaryDir dir;
    TrafficRecorder recorder;
    FakeWindowControls window;
    ScriptedPrompter prompter;
    TrafficCommands commands(recorder, window, prompter);

    prompter.expectFileCancel();
    commands.toggleFile();
    QVERIFY(!recorder.fileOpen());
    QVERIFY(!window.commandChecked("mnuTrafficFile"));

    prompter.expectFile(dir.filePath("t.txt"));
    commands.toggleFile();
    QVERIFY(recorder.fileOpen());
    QVERIFY(window.commandChecked("mnuTrafficFile"));
    commands.toggleFile();
    QVERIFY(!recorder.fileOpen());
    QVERIFY(!window.commandChecked("mnuTrafficFile"));

    // A file that cannot be written any more: the option goes off and the status bar says so.
    prompter.expectFile(QStringLiteral("/dev/full"));
    prompter.expectMessage(Prompter::Answer::No);   // append
    commands.toggleFile();
    QVERIFY(window.commandChecked("mnuTrafficFile"));
    recorder.record(aTime(), Direction::Received, "x");
    QTRY_VERIFY(!window.commandChecked("mnuTrafficFile"));
    QVERIFY2(window.panelText("Status").startsWith("Status: The traffic file /dev/full could not be written"),
             qPrintable(window.panelText("Status")));
    QString why;
    QVERIFY2(prompter.verify(&why), qPrintable(why));
}

QTEST_GUILESS_MAIN(TestTraffic)
#include "tst_traffic.moc"
