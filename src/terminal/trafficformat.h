// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// How the traffic view and its files show the bytes of the line: one entry per line, with its
// time, its direction and its bytes, either as text with every byte that is not plain printable
// ASCII made visible, or as hex. Each form reads back to exactly the bytes that passed.
namespace TrafficFormat {

enum class Direction {
    Received,
    Sent,
    Note
};

// Printable ASCII (32 to 126) as it is, but "<" as <3C> so that the marks stay unambiguous;
// CR as <CR>, LF as <LF>; every other byte (controls, NUL, 127 to 255) as <XX> in upper-case hex.
QString visible(const QByteArray &bytes);
// Two hex digits per byte, separated by spaces: "24 30 31 0D".
QString hex(const QByteArray &bytes);
// The local time of day with milliseconds: "14:03:07.251".
QString time(qint64 msecsSinceEpoch);
// "RX" received, "TX" sent, "--" a note of the program (port opened, lost, reopened).
QString direction(Direction direction);
// The bytes of an entry as shown: a note's text, the visible form or hex.
QString body(Direction direction, const QByteArray &bytes, bool asHex);
// One line of the view or of a file: time, direction and the bytes (a note's bytes are its text).
QString line(qint64 msecsSinceEpoch, Direction direction, const QByteArray &bytes, bool asHex);

}   // namespace TrafficFormat
