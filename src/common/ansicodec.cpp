// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ansicodec.h"

#include <QHash>

namespace {

// Characters of bytes 0x80 to 0x9F; the undefined bytes keep their own value.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Built from kHigh on first use and kept, so the two directions cannot disagree: U+20AC sits at
// index 0 and gives byte 0x80.
const QHash<char16_t, char> &reverseHigh()
{
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        for (int i = 0; i < 32; ++i)
            t.insert(kHigh[i], char(0x80 + i));
        return t;
    }();
    return table;
}

// Outside 0x80 to 0x9F the character's value is its byte. The rest is looked up, so U+0081 encodes
// because kHigh holds it, while U+0080 fails because byte 0x80 stands for U+20AC.
bool encodeOne(char16_t c, char &out)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        out = char(c);
        return true;
    }
    const auto &rev = reverseHigh();
    auto it = rev.constFind(c);
    if (it == rev.constEnd())
        return false;
    out = it.value();
    return true;
}

}   // namespace

namespace AnsiCodec {

QString toText(const QByteArray &bytes)
{
    QString text;
    toText(QByteArrayView(bytes), text);
    return text;
}

void toText(QByteArrayView bytes, QString &text)
{
    text.resize(bytes.size());
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // Byte 0x93 takes kHigh[19], U+201C; bytes outside the table's range become the character
        // of the same value.
        out[i] = (b >= 0x80 && b <= 0x9F) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
}

QByteArray toBytes(const QString &text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        char c;
        if (!encodeOne(text[i].unicode(), c))
            c = '?';
        bytes[i] = c;
    }
    return bytes;
}

bool canEncode(const QString &text)
{
    char c;
    for (QChar ch : text)
        if (!encodeOne(ch.unicode(), c))
            return false;
    return true;
}

QString lineForm(const QString &text)
{
    return canEncode(text) ? text : toText(toBytes(text));
}

}   // namespace AnsiCodec
