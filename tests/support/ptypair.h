// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <termios.h>

class QProcess;

// A pseudo-terminal pair for end-to-end tests. The program under test opens slaveName() like a
// serial port; the test plays the far end on the master side. The pair keeps its own descriptor
// of the slave open so that the master can be read before and after the port opens.
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isValid() const { return m_master >= 0; }
    QString errorString() const { return m_error; }
    int masterFd() const { return m_master; }
    QString slaveName() const { return m_slaveName; }

    // Writes bytes on the far end; they arrive at the slave.
    bool writeMaster(const QByteArray &data);
    // Reads what the slave side sent, letting Qt events run meanwhile (the port's write
    // notifier needs them), until expected bytes have come (all that came, when expected < 0)
    // or timeoutMs has passed.
    QByteArray readMaster(int timeoutMs, qint64 expected = -1);
    // The far end vanishes.
    void closeMaster();

    // The slave's line settings as the driver holds them.
    std::optional<termios> slaveTermios() const;
    // The exact speed (termios2), or -1 when it cannot be read.
    qint64 slaveSpeed() const;

    // Whether this kernel keeps other framing than 8 data bits without parity on a
    // pseudo-terminal (recent Linux kernels force CS8 and clear PARENB on ptys).
    static bool carriesFraming();

    // Starts a program with its standard input and output on the master side, so that it acts
    // as the far end (for example "cat" echoes everything back).
    void startOnMaster(QProcess &process, const QString &program, const QStringList &args = {});

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slaveName;
    QString m_error;
};
