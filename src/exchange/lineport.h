// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/serialport.h"

#include <QByteArray>

// Where an exchange writes its replies: one call per reply, the bytes exactly as they go out.
// The session passes a SerialLinePort over the serial port; tests pass a port that records the writes.
class LinePort
{
public:
    virtual ~LinePort() = default;
    virtual void output(const QByteArray &data) = 0;
};

// The program's serial port as a LinePort. A failure of the port (closed meanwhile) is thrown
// on as the port's OperationError.
class SerialLinePort : public LinePort
{
public:
    explicit SerialLinePort(SerialPort &port) : m_port(port) {}
    void output(const QByteArray &data) override { m_port.output(data); }

private:
    SerialPort &m_port;
};
