// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The one conversion between bytes on the line (or in files) and text: the Windows-1252 code page.
// Every byte value maps to exactly one character and back, including the five bytes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D), which map to the C1 control
// characters of the same value, so received bytes always round-trip unchanged.
namespace AnsiCodec {

QString toText(const QByteArray &bytes);
// The same into a string the caller keeps: once it has the room (and nobody shares it), no
// allocation.
void toText(QByteArrayView bytes, QString &text);

// Characters the code page cannot carry become '?', as the platform's conversion does.
QByteArray toBytes(const QString &text);

// True when every character of the text survives toBytes() unchanged.
bool canEncode(const QString &text);

// The text as it comes back after a trip through the line: toText(toBytes(text)).
QString lineForm(const QString &text);

}   // namespace AnsiCodec
