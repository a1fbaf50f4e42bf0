// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/jsonstream.h"

#include <QIODevice>

namespace {

// Builds compact JSON text in a byte buffer and hands it to the device in blocks. Callers open and
// close the nesting, and separate() puts the comma wherever one is due, from a stack with one flag
// per open object or array. A refused write is remembered, so a caller may write the whole
// document and check flush() once at the end.
constexpr qsizetype kFlushAt = 1 << 16;

}   // namespace

JsonStream::JsonStream(QIODevice &out) : m_out(out)
{
    m_buffer.reserve(kFlushAt + 4096);
}

JsonStream::~JsonStream()
{
    flush();
}

QByteArray JsonStream::quoted(const QString &text)
{
    QByteArray out;
    appendQuoted(out, text);
    return out;
}

void JsonStream::appendQuoted(QByteArray &out, const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    out += '"';
    // Runs of bytes that need no escape go in whole.
    const char *run = utf8.constData();
    const char *const end = run + utf8.size();
    for (const char *p = run; p != end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;   // UTF-8 bytes above 0x7f pass as they are
        out.append(run, p - run);
        run = p + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    out.append(run, end - run);
    out += '"';
}

void JsonStream::separate()
{
    // A value right after its key takes no comma: key() already placed the one for the pair.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_first.empty()) {
        if (!m_first.back())
            m_buffer += ',';
        m_first.back() = false;
    }
}

void JsonStream::raw(const char *bytes)
{
    m_buffer += bytes;
    if (m_buffer.size() >= kFlushAt)
        flush();
}

void JsonStream::beginObject()
{
    separate();
    m_first.push_back(true);
    raw("{");
}

void JsonStream::endObject()
{
    // Popping brings the parent's flag back; it was cleared when this object opened, so the next
    // sibling gets a comma.
    m_first.pop_back();
    raw("}");
}

void JsonStream::beginArray()
{
    separate();
    m_first.push_back(true);
    raw("[");
}

void JsonStream::endArray()
{
    m_first.pop_back();
    raw("]");
}

void JsonStream::key(const char *name)
{
    separate();
    m_buffer += '"';
    m_buffer += name;
    m_buffer += "\":";
    m_afterKey = true;
}

void JsonStream::value(const QString &text)
{
    separate();
    appendQuoted(m_buffer, text);
    if (m_buffer.size() >= kFlushAt)
        flush();
}

void JsonStream::value(qint64 number)
{
    separate();
    m_buffer += QByteArray::number(number);
    if (m_buffer.size() >= kFlushAt)
        flush();
}

void JsonStream::value(bool flag)
{
    separate();
    raw(flag ? "true" : "false");
}

bool JsonStream::flush()
{
    if (m_buffer.isEmpty())
        return !m_failed;
    // The buffer is dropped even after a refused write, but m_failed stays set, so later calls
    // still report the loss.
    if (m_out.write(m_buffer) != m_buffer.size())
        m_failed = true;
    m_buffer.clear();
    return !m_failed;
}
