// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/textencoding.h"

#include <QIODevice>

namespace TextEncodings {

QString name(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1252");
}

bool startsWithBom(QByteArrayView bytes)
{
    return bytes.size() >= 3 && uchar(bytes[0]) == 0xEF && uchar(bytes[1]) == 0xBB && uchar(bytes[2]) == 0xBF;
}

namespace {

// How many bytes at the end of the block begin a UTF-8 sequence that the block does not finish.
qsizetype unfinishedTail(const QByteArray &block)
{
    const qsizetype n = block.size();
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        const uchar c = uchar(block[n - back]);
        if ((c & 0xC0) == 0x80)
            continue;   // a continuation byte: look further back
        int length = 1;
        if ((c & 0xE0) == 0xC0)
            length = 2;
        else if ((c & 0xF0) == 0xE0)
            length = 3;
        else if ((c & 0xF8) == 0xF0)
            length = 4;
        return length > back ? back : 0;
    }
    return 0;
}

}   // namespace

TextEncoding detect(QIODevice &device)
{
    const qint64 start = device.pos();
    QByteArray carry;
    bool valid = true;
    while (valid) {
        QByteArray block = device.read(1 << 20);
        if (block.isEmpty())
            break;
        block.prepend(carry);
        const qsizetype tail = device.atEnd() ? 0 : unfinishedTail(block);
        carry = block.right(tail);
        valid = QByteArrayView(block.constData(), block.size() - tail).isValidUtf8();
    }
    if (!carry.isEmpty())
        valid = false;   // the file ends inside a sequence
    device.seek(start);
    return valid ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

}   // namespace TextEncodings
