// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/lineassembler.h"

#include "serial/filterline.h"

#include <algorithm>

namespace {
const QChar kCr = QLatin1Char('\r');
const QChar kLf = QLatin1Char('\n');
}   // namespace

std::optional<QString> LineAssembler::receive(const QString &chunk)
{
    if (m_cut == Cut::Lines)
        return assembleLine(chunk);
    if (!chunk.isEmpty())
        addTexts(chunk);
    if (m_textsArrived)
        m_textsArrived();
    return std::nullopt;
}

std::optional<QString> LineAssembler::assembleLine(QString chunk)
{
    const QString filtered = FilterLine(chunk, &m_lineIncomplete);
    if (m_discardingLine || m_pending.size() + filtered.size() > MaxPendingText) {
        // Too long: dropped, and the memory given back; the CR that ends it starts afresh.
        if (!m_discardingLine && m_discarded)
            m_discarded(lineTooLongText());
        m_discardingLine = m_lineIncomplete;
        m_pending = QString();
        return std::nullopt;
    }
    // Copied in (never shared with the caller's chunk, which is reused for the next one); the
    // pending text keeps its room from line to line.
    if (m_lineIncomplete) {
        m_pending.append(filtered.constData(), filtered.size());
        return std::nullopt;
    }
    QString line = m_pending + filtered;
    m_pending.truncate(0);
    return line;
}

void LineAssembler::takeTexts()
{
    if (m_cut == Cut::Texts)
        return;
    m_cut = Cut::Texts;
    m_discardingText = m_discardingLine;
    m_discardingLine = false;
    m_pending.clear();
}

void LineAssembler::addTexts(QString text)
{
    if (m_lfMayFollow) {
        m_lfMayFollow = false;
        if (text.startsWith(kLf)) {
            text.remove(0, 1);
            m_lineEndRestDue = true;
        }
    }
    if (m_discardingText) {
        // The rest of a text that was too long, up to and with its line end.
        qsizetype cr = text.indexOf(kCr);
        if (cr < 0)
            return;
        m_discardingText = false;
        if (cr + 1 < text.size() && text[cr + 1] == kLf)
            ++cr;
        text.remove(0, cr + 1);
    }
    const qsizetype lastCr = text.lastIndexOf(kCr);
    if (lastCr >= 0)
        m_tailStart = m_buffer.size() + lastCr + 1;
    m_buffer.append(text.constData(), text.size());   // copied: the chunk's string is reused
    // A text that has not ended within the cap is dropped up to its CR. Texts that pile up while
    // nobody takes them are dropped beyond two of the longest (a unit waits for its echo; one that
    // floods is out of step).
    if (m_buffer.size() - std::max(m_tailStart, m_pos) > MaxPendingText) {
        dropTexts(lineTooLongText());
        m_discardingText = true;
    } else if (m_buffer.size() - m_pos > 2 * (MaxPendingText + 2)) {
        dropTexts(tooMuchWaitingText());
    }
}

void LineAssembler::dropTexts(const QString &why)
{
    m_buffer.clear();
    m_buffer.squeeze();
    m_pos = m_scanFrom = m_tailStart = 0;
    m_lineEndRestDue = false;
    if (m_discarded)
        m_discarded(why);
}

std::optional<LineAssembler::Text> LineAssembler::nextText()
{
    if (m_lineEndRestDue) {
        m_lineEndRestDue = false;
        return Text{QString(kLf), true};
    }
    const qsizetype cr = m_buffer.indexOf(kCr, std::max(m_pos, m_scanFrom));
    if (cr < 0) {
        m_scanFrom = m_buffer.size();
        return std::nullopt;
    }
    qsizetype end = cr + 1;
    m_lfMayFollow = false;
    if (end < m_buffer.size()) {
        if (m_buffer[end] == kLf)
            ++end;   // the LF belongs to this text's line end
    } else {
        m_lfMayFollow = true;   // it may come with the next chunk
    }
    Text text{m_buffer.mid(m_pos, end - m_pos), false};
    m_pos = m_scanFrom = end;
    compact();
    return text;
}

std::optional<QString> LineAssembler::peekText() const
{
    const qsizetype cr = m_buffer.indexOf(kCr, m_pos);
    if (cr < 0)
        return std::nullopt;
    qsizetype end = cr + 1;
    if (end < m_buffer.size() && m_buffer[end] == kLf)
        ++end;
    return m_buffer.mid(m_pos, end - m_pos);
}

void LineAssembler::compact()
{
    if (m_pos == m_buffer.size()) {
        m_buffer.clear();
        m_pos = m_scanFrom = m_tailStart = 0;
    } else if (m_pos > 4096) {
        m_buffer.remove(0, m_pos);
        m_scanFrom -= m_pos;
        m_tailStart = std::max<qsizetype>(0, m_tailStart - m_pos);
        m_pos = 0;
    }
}

std::optional<QString> LineAssembler::takeLines()
{
    const QString rest = m_buffer.mid(m_pos);
    const bool discarding = m_discardingText;
    clear();
    m_discardingLine = discarding;
    if (rest.isEmpty())
        return std::nullopt;
    return assembleLine(rest);
}

void LineAssembler::clear()
{
    m_cut = Cut::Lines;
    m_pending.clear();
    m_lineIncomplete = false;
    m_discardingLine = false;
    m_buffer.clear();
    m_pos = m_scanFrom = m_tailStart = 0;
    m_discardingText = m_lfMayFollow = m_lineEndRestDue = false;
}
