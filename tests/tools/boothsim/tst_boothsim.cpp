// SPDX-License-Identifier: GPL-3.0-or-later
// The booth-unit simulator itself, run as a separate process on one end of a pseudo-terminal pair
// with a small host in this process on the other end: a host that answers correctly lets it exit 0
// with every fault option, and a host that gets a single byte wrong makes it exit non-zero naming
// the bytes.
#include "fakehost.h"
#include "support/csvfile.h"
#include "support/ptypair.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <poll.h>
#include <unistd.h>

namespace {

// Runs the booth-unit simulator as a child process on the slave side of a pseudo-terminal and
// answers it from a small host in this process. serve() passes the bytes between the two until the
// simulator ends, then returns its exit code and output. The list tests use FakeListHost, with
// applyFault() making one kind of answer wrong, and the results tests use FakeResultsHost. Each
// case builds its own terminal pair and host, and checks both what the simulator reported and the
// state the host was left in. A fault must be installed before serve() starts.
enum class HostFault {
    None,
    PadShort,
    AckWrongEcho,
    CrAfterMarker,
    LengthRuleIgnored,
    Silent,
    LfAfterReply,
    CountEchoSpace
};

// exitCode stays -1 when the simulator did not start, crashed or had to be killed, so it can match
// none of the codes the tests expect.
struct Run
{
    int exitCode = -1;
    QString out, err;
};

// Plays the host on the master side until the simulator ends.
Run serve(PtyPair &pty, const QStringList &args, const std::function<std::string(const std::string &)> &feed)
{
    QProcess sim;
    sim.start(QStringLiteral(KT_BOOTHSIM), QStringList{"--device", pty.slaveName()} + args);
    Run run;
    if (!sim.waitForStarted(5000))
        return run;
    QElapsedTimer t;
    t.start();
    // The limit of 60 seconds turns a simulator that hangs into a failed test.
    while (sim.state() != QProcess::NotRunning && t.elapsed() < 60000) {
        // QProcess learns of the child's end and collects its output through the event loop.
        // Without this call state() would stay at Running until the limit.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        pollfd p{pty.masterFd(), POLLIN, 0};
        // Waits at most 5 ms, so the loop neither spins nor blocks while the child ends. Once the
        // slave side is closed poll may report only a hang-up, and then there is nothing to read.
        if (::poll(&p, 1, 5) > 0 && (p.revents & POLLIN)) {
            char buf[4096];
            // One read may bring part of a line, a whole line or more. The hosts' feed() keeps an
            // unfinished line until its CR arrives.
            const ssize_t n = ::read(pty.masterFd(), buf, sizeof buf);
            if (n > 0) {
                const std::string answer = feed(std::string(buf, std::size_t(n)));
                // The host has nothing to say to an unfinished line, and a silent fault also comes
                // here as an empty text.
                if (!answer.empty())
                    pty.writeMaster(QByteArray(answer.data(), int(answer.size())));
            }
        }
    }
    // Reached only at the time limit. The run goes back without output, so the test fails with -1
    // and an empty stderr.
    if (sim.state() != QProcess::NotRunning) {
        sim.kill();
        sim.waitForFinished(5000);
        return run;
    }
    // QProcess gives a meaningful exit code only after a normal exit, so a crash is mapped to -1.
    run.exitCode = sim.exitStatus() == QProcess::NormalExit ? sim.exitCode() : -1;
    run.out = QString::fromLocal8Bit(sim.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(sim.readAllStandardError());
    return run;
}

// Twelve values per row, in the order of the codes "$01" to "$0C"; "$11" and "$12" come from the
// host's own members. The rows cover the edges of padding: a value as long as its width, an empty
// one, and an address longer than 27 characters, which is sent whole.
std::vector<std::vector<std::string>> voterRows()
{
    return {
        {"7", "3", "Kestrun", "1", "Anna", "Maria", "Lindqvist", "F", "34", "1990-04-01", "Harbour Road 1", "Flat 2"},
        // a first name of exactly 15 characters, a middle name of 16, an empty sex
        {"7", "3", "Kestrun", "2", "Bartholomewsson", "Maximilianusson", "Ek", "", "101", "1923-12-31", "Mill Lane 40",
         "Street name that is longer than 27"},
        {"7", "3", "Kestrun", "3", "Carl", "", "Berg", "M", "18", "2006-06-06", "Quay 3", ""},
    };
}

// Eleven values per row, for "$01" and then "$04" to "$0D". The second row has an address that
// fills its 29 characters and an empty one, which goes out as 29 spaces.
std::vector<std::vector<std::string>> candidateRows()
{
    return {
        {"7", "1", "Dora", "", "Holm", "F", "45", "1979-01-02", "Harbour Road 9", "Kestrun", "A1"},
        {"7", "2", "Emil", "J", "Nyberg", "M", "52", "1972-03-04", "Address exactly 29 characters", "", "B2"},
    };
}

QList<QStringList> readCsv(const QString &path)
{
    return readCsvFile(path);
}

// Installs a function that rewrites single answers just before they go out. The host's own
// bookkeeping is done by then, so it still expects the echo of the correct reply.
void applyFault(FakeListHost &host, HostFault fault)
{
    switch (fault) {
    case HostFault::PadShort:
        // The last byte is the CR, so size - 2 is the last padding space. "Anna" goes out with 10
        // spaces instead of 11; a name of exactly 15 characters has none to lose and passes
        // unchanged.
        host.mutateReply = [](const std::string &code, const std::string &r) {
            return code == "$05" && r.size() > 2 && r[r.size() - 2] == ' ' ? r.substr(0, r.size() - 2) + "\r" : r;
        };
        break;
    case HostFault::AckWrongEcho:
        // Shows only if the simulator sends a wrong echo, so the rows that use it also pass
        // --wrong-echo or --drop-last-space.
        host.mutateAck = [](const std::string &a) { return a == "$NOK\r" ? std::string("$OK\r") : a; };
        break;
    case HostFault::CrAfterMarker:
        // This exact text is sent only after the last voter record, so the earlier
        // acknowledgements stay correct.
        host.mutateAck = [](const std::string &a) { return a == "$OK\r###" ? a + "\r" : a; };
        break;
    case HostFault::LengthRuleIgnored:
        // The length rule adds as many spaces as the value has characters: "$40" and two spaces
        // for 40. Here they are left out.
        host.mutateReply = [](const std::string &code, const std::string &r) {
            return code == "$11" ? "$" + std::string("40") + "\r" : r;
        };
        break;
    case HostFault::Silent:
        // An empty answer makes serve() write nothing, so the simulator waits until its time
        // limit.
        host.mutateReply = [](const std::string &code, const std::string &r) {
            return code == "$03" ? std::string() : r;
        };
        break;
    case HostFault::LfAfterReply:
        // The line feed follows the CR that ends the reply, so the simulator meets it in front of
        // the next answer.
        host.mutateReply = [](const std::string &code, const std::string &r) { return code == "$06" ? r + "\n" : r; };
        break;
    // No fault leaves the host as it is. The space in the count echo belongs to the results host
    // and is set in results().
    default: break;
    }
}

}   // namespace

class TestBoothSim : public QObject
{
    Q_OBJECT
private slots:
    void listExchange_data();
    void listExchange();
    void recordsFiles();
    void results_data();
    void results();
};

// An empty message means that stderr is not checked. The faults are kept as int, which Qt Test can
// store without registering the enum, and are cast back in listExchange().
void TestBoothSim::listExchange_data()
{
    QTest::addColumn<bool>("voters");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rowsPerRecord");   // "$04" requests per record

    const auto none = int(HostFault::None);
    QTest::newRow("voters") << true << QStringList{} << none << 0 << QString() << 1;
    QTest::newRow("candidates") << false << QStringList{} << none << 0 << QString() << 1;
    // All of these must be absorbed by the host: it joins split bytes, drops line feeds, applies
    // backspaces and answers a wrong echo with "$NOK". The repeated "$04" is why two requests per
    // record are expected.
    QTest::newRow("voters, every line fault at once")
        << true
        << QStringList{"--wrong-echo", "--drop-last-space", "--split-bytes", "--crlf", "--backspaces", "--repeat-04"}
        << none << 0 << QString() << 2;
    QTest::newRow("candidates, every line fault at once")
        << false
        << QStringList{"--wrong-echo", "--drop-last-space", "--split-bytes", "--crlf", "--backspaces", "--repeat-04"}
        << none << 0 << QString() << 2;
    // For voters the host remembers the last of "$0B" and "$0C" asked for, and a right echo closes
    // the record only while that is "$0B".
    QTest::newRow("voters, $0C after $0B")
        << true << QStringList{"--0c-after-0b", "--wrong-echo"} << none << 0 << QString() << 1;
    // The host keeps the end code until a right echo arrives, whichever request that echo belongs
    // to, so a record can also close at "$04". That takes a second "$04" per record.
    QTest::newRow("voters, record ends at the echo of $04")
        << true << QStringList{"--end-on-other"} << none << 0 << QString() << 2;
    QTest::newRow("candidates, record ends at the echo of $04")
        << false << QStringList{"--end-on-other"} << none << 0 << QString() << 2;
    // Three voters are on offer, so stopping at two shows that the limit ended the run and not the
    // end of the table.
    QTest::newRow("records limit") << true << QStringList{"--records", "2"} << none << 0 << QString("2 voter records")
                                   << 1;

    QTest::newRow("padding one short") << true << QStringList{} << int(HostFault::PadShort) << 1
                                       << QString("padded with spaces to 15 characters") << 1;
    QTest::newRow("wrong echo acknowledged") << true << QStringList{"--wrong-echo"} << int(HostFault::AckWrongEcho) << 1
                                             << QString(R"(expected "$NOK\r", received "$OK\r")") << 1;
    QTest::newRow("missing space acknowledged")
        << false << QStringList{"--drop-last-space"} << int(HostFault::AckWrongEcho) << 1
        << QString(R"(echo without its last space)") << 1;
    QTest::newRow("CR after the last marker")
        << true << QStringList{} << int(HostFault::CrAfterMarker) << 1
        << QString(R"(after the last acknowledgement: expected nothing, received "\r")") << 1;
    QTest::newRow("$11 without its spaces") << true << QStringList{} << int(HostFault::LengthRuleIgnored) << 1
                                            << QString("as many spaces as it has characters") << 1;
    // The fault is in the reply, but it is noticed one answer later, at the acknowledgement.
    QTest::newRow("line feed after a reply") << true << QStringList{} << int(HostFault::LfAfterReply) << 1
                                             << QString(R"(expected "$OK\r", received "\n$OK\r")") << 1;
    // The limit is cut to one second to keep the test short. No answer gives exit 3, apart from
    // the 1 for a wrong answer.
    QTest::newRow("no reply") << true << QStringList{"--timeout", "1"} << int(HostFault::Silent) << 3
                              << QString(R"(no answer within 1000 ms: voter record 1, reply to "$03")") << 1;
}

// Plays one exchange of records and then checks the simulator's verdict and, after a success, how
// far the host got.
void TestBoothSim::listExchange()
{
    QFETCH(bool, voters);
    QFETCH(QStringList, args);
    QFETCH(int, fault);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(int, rowsPerRecord);

    PtyPair pty;
    QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
    const auto rows = voters ? voterRows() : candidateRows();
    FakeListHost host(voters ? FakeListHost::Kind::Voters : FakeListHost::Kind::Candidates, rows);
    // The list host uses these two only for "$11" and "$12", which the candidate table does not
    // have.
    host.seats = "40";
    host.candidatesCount = "5";
    applyFault(host, HostFault(fault));

    const Run run = serve(pty, QStringList{"--mode", voters ? "voters" : "candidates"} + args,
                          [&](const std::string &chunk) { return host.feed(chunk); });
    // Prints stderr with the code, as the code alone would not tell which answer the simulator
    // objected to.
    QVERIFY2(run.exitCode == exitCode, qPrintable(QString("exit %1, stderr: %2").arg(run.exitCode).arg(run.err)));
    if (!message.isEmpty())
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // After a fault the exchange stops part of the way, so the host's counters are compared only
    // for a clean run.
    if (exitCode == 0) {
        const int records = args.contains("--records") ? 2 : int(rows.size());
        QCOMPARE(host.current(), std::size_t(records));
        // With three voters and --repeat-04 this is 3 * 2 = 6.
        QCOMPARE(host.requests04, records * rowsPerRecord);
    }
}

// Checks the files written by --out: each record holds the values without padding and, beside
// them, the raw replies.
void TestBoothSim::recordsFiles()
{
    QTemporaryDir dir;
    {
        // CSV: values without padding, raw replies as they came, in column order.
        PtyPair pty;
        FakeListHost host(FakeListHost::Kind::Voters, voterRows());
        // candidatesCount is left empty on purpose, so that "$12" tests an empty value.
        host.seats = "40";
        const QString csv = dir.filePath("voters.csv");
        const Run run =
            serve(pty, {"--mode", "voters", "--out", csv}, [&](const std::string &c) { return host.feed(c); });
        QCOMPARE(run.exitCode, 0);
        const auto table = readCsv(csv);
        QCOMPARE(table.size(), 4);
        QCOMPARE(table[0].mid(0, 3), (QStringList{"record", "$01", "$02"}));
        // One record number, 14 values and 14 raw replies make 29 columns. Values therefore start
        // at column 1 and raw replies at column 15.
        QCOMPARE(table[0].size(), 1 + 2 * 14);
        const auto rows = voterRows();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 12; ++c)
                QCOMPARE(table[r + 1][c + 1], QString::fromStdString(rows[std::size_t(r)][std::size_t(c)]));
        // "$11" is the 13th code of the voter table, so its value is in column 13 and its raw
        // reply in column 15 + 12.
        QCOMPARE(table[1][13], QString("40"));                     // "$11"
        QCOMPARE(table[1][14], QString(""));                       // "$12" empty
        QCOMPARE(table[2][15 + 4], QString("$Bartholomewsson"));   // exactly 15: no space
        // An empty value is still padded to its width of 1, so the raw reply has a space where the
        // value column is empty.
        QCOMPARE(table[2][15 + 7], QString("$ "));                 // width 1, empty
        QCOMPARE(table[1][15 + 12], QString("$40  "));             // length rule
        QCOMPARE(table[1][15 + 0], QString("$7 "));
    }
    {
        PtyPair pty;
        FakeListHost host(FakeListHost::Kind::Candidates, candidateRows());
        const QString json = dir.filePath("cand.json");
        const Run run =
            serve(pty, {"--mode", "candidates", "--out", json}, [&](const std::string &c) { return host.feed(c); });
        QCOMPARE(run.exitCode, 0);
        QFile f(json);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonArray a = QJsonDocument::fromJson(f.readAll()).array();
        QCOMPARE(a.size(), 2);
        QCOMPARE(a[1].toObject()["$0B"].toString(), QString("Address exactly 29 characters"));
        // The raw reply has its own key. An empty address of width 29 keeps all its spaces there,
        // but not the CR.
        QCOMPARE(a[1].toObject()["raw $0C"].toString(), QString("$") + QString(29, ' '));
        QCOMPARE(a[1].toObject()["$0D"].toString(), QString("B2"));
        // Records are numbered from 1 and written as text, not as a JSON number.
        QCOMPARE(a[0].toObject()["record"].toString(), QString("1"));
    }
}

void TestBoothSim::results_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("spaceInCountEcho");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("stored");

    // All 64 cycles by default; the counts not given are 0.
    const QStringList base{"--booth", "B7", "--counts", "1=120,2=99,64=-5"};
    QTest::newRow("collection") << base << false << 0 << QString() << 64;
    // The host stores a count only after "$OK" and takes the same value again after any other
    // answer, so the total is still 64.
    QTest::newRow("wrong answers first") << base + QStringList{"--wrong-ack"} << false << 0 << QString() << 64;
    QTest::newRow("stop after two") << base + QStringList{"--stop-after", "2"} << false << 0 << QString() << 2;
    // The host echoes "?" for a text that is not a number and will not store it. The count is then
    // sent again correctly, so all 64 are stored.
    QTest::newRow("count text not a number") << base + QStringList{"--count-text", "12a"} << false << 0
                                             << QString(R"(count text "12a\r": host sent back "?\r")") << 64;
    // The first count already fails, before it is confirmed, so nothing is stored.
    QTest::newRow("count echo with a space")
        << base << true << 1 << QString(R"(expected "120\r", received "120 \r")") << 0;
}

// Plays one results collection and compares what the host stored with the counts given on the
// command line.
void TestBoothSim::results()
{
    QFETCH(QStringList, args);
    QFETCH(bool, spaceInCountEcho);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(int, stored);

    PtyPair pty;
    FakeResultsHost host;
    // Only the echo of the first count, 120, matches this text; the booth and the candidate
    // numbers pass unchanged.
    if (spaceInCountEcho)
        host.mutateEcho = [](const std::string &e) { return e == "120\r" ? std::string("120 \r") : e; };
    const Run run =
        serve(pty, QStringList{"--mode", "results"} + args, [&](const std::string &c) { return host.feed(c); });
    QVERIFY2(run.exitCode == exitCode, qPrintable(QString("exit %1, stderr: %2").arg(run.exitCode).arg(run.err)));
    // Both streams are searched, as the row with the count text that is not a number expects its
    // message from a run that succeeds.
    if (!message.isEmpty())
        QVERIFY2((run.err + run.out).contains(message), qPrintable(run.err + run.out));
    QCOMPARE(int(host.stored.size()), stored);
    if (exitCode == 0) {
        QCOMPARE(host.booth, std::string("B7"));
        QCOMPARE(host.stored[0].candidate, std::string("1"));
        QCOMPARE(host.stored[0].count, 120);
        QCOMPARE(host.stored[1].count, 99);
        // After --stop-after 2 only the entries 0 and 1 exist, so the later ones may be read only
        // for a full collection.
        if (stored == 64) {
            QCOMPARE(host.stored[2].count, 0);
            QCOMPARE(host.stored[63].candidate, std::string("64"));
            // The last cycle also shows that the sign survives: the host leaves out the minus when
            // it tests the digits, but not when it converts.
            QCOMPARE(host.stored[63].count, -5);
        }
    }
}

// Runs the tests with QCoreApplication, so no display is needed; serve() relies on that object for
// its event loop.
QTEST_GUILESS_MAIN(TestBoothSim)
#include "tst_boothsim.moc"
