// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/filterline.h"

#include <algorithm>

QString FilterLine(QString &chunk, bool *lineIncomplete)
{
    *lineIncomplete = true;

    // Most chunks hold none of the three characters (a byte that arrives on its own, the middle
    // of a line): they pass unchanged, without a copy.
    const auto special = [](QChar c) { return c == QChar(8) || c == QChar(10) || c == QChar(13); };
    if (std::none_of(chunk.cbegin(), chunk.cend(), special))
        return chunk;

    // Backspaces first: each one removes itself and the character in front of it
    // (a leading backspace only itself). One pass from the front gives the same result as
    // repeatedly applying the first backspace.
    QString out;
    out.reserve(chunk.size());
    for (QChar c : chunk) {
        if (c == QChar(8)) {
            if (!out.isEmpty())
                out.chop(1);
        } else {
            out.append(c);
        }
    }

    // Then line feeds and carriage returns; a carriage return marks the line complete.
    qsizetype w = 0;
    for (qsizetype r = 0; r < out.size(); ++r) {
        const QChar c = out[r];
        if (c == QChar(10))
            continue;
        if (c == QChar(13)) {
            *lineIncomplete = false;
            continue;
        }
        out[w++] = c;
    }
    out.truncate(w);

    chunk = out;
    return out;
}
