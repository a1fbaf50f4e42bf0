// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/trafficformat.h"

#include <QDateTime>

namespace TrafficFormat {

namespace {
const char kHex[] = "0123456789ABCDEF";
}

QString visible(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size() + 8);
    for (const char c : bytes) {
        // Where char is signed, a byte from 128 up would be negative: it would miss the range
        // test's meaning and index kHex below its start.
        const uchar b = uchar(c);
        if (b == '\r') {
            out += QLatin1String("<CR>");
        } else if (b == '\n') {
            out += QLatin1String("<LF>");
        } else if (b >= 32 && b <= 126 && b != '<') {
            out += QLatin1Char(char(b));
        } else {
            // The high four bits give the first digit, the low four the second: 27 is 1 and 11, so
            // <1B>. "<" itself lands here as <3C>.
            out += QLatin1Char('<');
            out += QLatin1Char(kHex[b >> 4]);
            out += QLatin1Char(kHex[b & 15]);
            out += QLatin1Char('>');
        }
    }
    return out;
}

QString hex(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const uchar b = uchar(c);
        // Only the first byte finds out empty, so spaces stand between pairs and none at either
        // end.
        if (!out.isEmpty())
            out += QLatin1Char(' ');
        out += QLatin1Char(kHex[b >> 4]);
        out += QLatin1Char(kHex[b & 15]);
    }
    return out;
}

QString time(qint64 msecsSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch).time().toString(QStringLiteral("HH:mm:ss.zzz"));
}

QString direction(Direction direction)
{
    switch (direction) {
    case Direction::Received: return QStringLiteral("RX");
    case Direction::Sent: return QStringLiteral("TX");
    // Leaves the switch for the return below, which also gives a value outside the enum a text.
    case Direction::Note: break;
    }
    return QStringLiteral("--");
}

QString body(Direction dir, const QByteArray &bytes, bool asHex)
{
    // The note test comes first, so a note stays readable text even when asHex is set.
    return dir == Direction::Note ? QString::fromUtf8(bytes) : asHex ? hex(bytes) : visible(bytes);
}

QString line(qint64 msecsSinceEpoch, Direction dir, const QByteArray &bytes, bool asHex)
{
    return time(msecsSinceEpoch) + QLatin1Char(' ') + direction(dir) + QLatin1Char(' ') + body(dir, bytes, asHex);
}

}   // namespace TrafficFormat
