// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

class QIODevice;

// Writes JSON as it goes (UTF-8, compact), so that a document of a million objects never exists
// as a tree in memory. The caller keeps the nesting right: key() before every value inside an
// object, none inside an array.
class JsonStream
{
public:
    explicit JsonStream(QIODevice &out);
    ~JsonStream();

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(const char *name);
    void value(const QString &text);
    void value(qint64 number);
    void value(bool flag);

    // A key and its value in one call.
    void field(const char *name, const QString &text)
    {
        key(name);
        value(text);
    }
    void field(const char *name, const char *text)
    {
        key(name);
        value(QString::fromLatin1(text));
    }
    void field(const char *name, qint64 number)
    {
        key(name);
        value(number);
    }
    void fieldBool(const char *name, bool flag)
    {
        key(name);
        value(flag);
    }

    // Hands what is buffered to the device; false when the device refused some of it.
    bool flush();
    bool failed() const { return m_failed; }

    static QByteArray quoted(const QString &text);
    static void appendQuoted(QByteArray &out, const QString &text);

private:
    void separate();
    void raw(const char *bytes);

    QIODevice &m_out;
    QByteArray m_buffer;
    std::vector<bool> m_first;   // per open object or array: nothing written in it yet
    bool m_afterKey = false;
    bool m_failed = false;
};
