// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/terminaltext.h"

#include "common/ansicodec.h"
#include "common/prompter.h"
#include "common/steptrap.h"
#include "serial/serialport.h"
#include "terminal/commlog.h"
#include "terminal/textbox.h"

TerminalText::TerminalText(TextBox &box, CommLog &log, Prompter &prompter)
    : m_box(box), m_log(log), m_prompter(prompter)
{}

QString TerminalText::process(const QString &text, bool *eraseLast)
{
    // Backspaces first, on the text as it came (line feeds and CRs included): each removes itself
    // and the character in front of it; one with nothing in front of it deletes the last character
    // already in the box, and only that one however many there are.
    *eraseLast = false;
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c != QChar(8))
            out.append(c);
        else if (out.isEmpty())
            *eraseLast = true;
        else
            out.chop(1);
    }
    // Then line feeds are dropped and every CR gets exactly one line feed behind it.
    QString result;
    result.reserve(out.size() + 8);
    for (QChar c : out) {
        if (c == QChar(10))
            continue;
        result.append(c);
        if (c == QChar(13))
            result.append(QChar(10));
    }
    return result;
}

void TerminalText::ShowTerminalText(const QString &input)
{
    // Any step but the log write that fails is reported and the call goes on.
    auto step = [this](const std::function<void()> &f) {
        StepTrap trap;
        if (!trap.attempt(f))
            m_prompter.message(trap.lastMessage(), Prompter::Buttons::Ok, Prompter::Icon::None, applicationTitle());
    };

    qint32 length = 0;   // of the box's text, where the new text goes
    step([&] {
        length = qint32(m_box.text().size());
        if (length > SizeCap) {
            m_box.setText(m_box.text().mid(CutLength));
            length = qint32(m_box.text().size());
        }
    });
    step([&] { m_box.setSelection(length, 0); });

    bool eraseLast = false;
    const QString text = process(input, &eraseLast);
    if (eraseLast && length > 0)
        step([&] { m_box.setSelection(length - 1, 1); });
    step([&] { m_box.replaceSelection(text); });

    if (m_log.isOpen()) {
        const QByteArray bytes = AnsiCodec::toBytes(text);
        for (;;) {
            QString error;
            if (m_log.write(bytes, &error))
                break;
            const auto answer =
                m_prompter.message(error, Prompter::Buttons::RetryCancel, Prompter::Icon::Error, applicationTitle());
            if (answer != Prompter::Answer::Retry) {
                if (m_closeLog)
                    m_closeLog();
                else
                    m_log.close();
                break;
            }
        }
    }

    step([&] { m_box.setSelection(int(m_box.text().size()), 0); });
}

int TerminalText::keyPress(int key, SerialPort &port, bool echoOn)
{
    if (!port.portOpen())
        return key;
    StepTrap trap;
    trap.attempt([&] { port.output(AnsiCodec::toBytes(QString(QChar(key)))); });
    if (echoOn)
        return key;
    m_box.setSelection(int(m_box.text().size()), 0);
    return 0;
}
