// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

// A TCP server on 127.0.0.1 that accepts every connection and never says a word: a database
// server that has stalled. Runs in the thread's event loop.
class SilentServer : public QTcpServer
{
public:
    SilentServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection())
                accepted << s;
        });
        listen(QHostAddress::LocalHost);
    }
    ~SilentServer() override { qDeleteAll(accepted); }

    QList<QTcpSocket *> accepted;
};
