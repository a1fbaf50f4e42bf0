// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

class QIODevice;

// The encodings a text file to import may have: UTF-8 (with or without its byte-order mark), or
// Windows-1252, the code page of the spreadsheets and databases of the previous system.
enum class TextEncoding {
    Utf8,
    Windows1252
};

namespace TextEncodings {

QString name(TextEncoding encoding);   // "UTF-8", "Windows-1252"

// UTF-8 when every byte from the device's current position to its end is valid UTF-8, else
// Windows-1252. Reads in blocks (memory stays flat) and returns the device to where it was.
TextEncoding detect(QIODevice &device);

// The UTF-8 byte-order mark.
bool startsWithBom(QByteArrayView bytes);

}   // namespace TextEncodings
