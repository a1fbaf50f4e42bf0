// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <optional>

// Cuts the received text into what the exchanges take, in one of two ways, with one cap on what it
// keeps of a text that has not ended:
//
//   Lines  the receive path's lines: each chunk is filtered (FilterLine: backspaces applied, line
//          feeds and carriage returns removed) and added to the pending text; a chunk that held a
//          CR completes the line, everything it holds belonging to that line.
//   Texts  the results collection's texts, taken as the unit sends them: each up to and with its
//          CR, and a LF right behind the CR belonging to that text's line end, whether it comes
//          with the CR or in the next chunk. Nothing is filtered; texts are taken one at a time
//          and what is not taken yet stays here.
//
// Going back from texts to lines, what was received and not taken becomes one chunk of the line
// assembly (the text behind a collection's last answer starts the next one).
//
// A line or text that has not ended within MaxPendingText characters is dropped, and what follows
// up to its CR, so that a unit or a line fault that sends no CR cannot grow the program without
// bound; texts piling up untaken beyond two of the longest are dropped too. Each drop is told to
// the discard notifier, once.
class LineAssembler
{
public:
    static constexpr int MaxPendingText = 65536;
    static QString lineTooLongText() { return QStringLiteral("line longer than 65,536 characters discarded"); }
    static QString tooMuchWaitingText()
    {
        return QStringLiteral("more than 131,072 characters received while waiting discarded");
    }

    enum class Cut {
        Lines,
        Texts
    };

    // One text of the Texts cut. lineEndRest: the text is the LF that ends the text taken before
    // (it came in a later chunk than that text's CR).
    struct Text
    {
        QString text;
        bool lineEndRest = false;
    };

    Cut cut() const { return m_cut; }

    // Adds a received chunk. Lines: returns the line it completes. Texts: keeps it and calls the
    // texts notifier; returns nothing.
    std::optional<QString> receive(const QString &chunk);

    // From now on received text is kept as texts (a line pending is dropped: the line that made
    // the change took everything of its chunk).
    void takeTexts();
    // The next whole text, taken or only looked at; none while the text in hand has no CR yet.
    std::optional<Text> nextText();
    std::optional<QString> peekText() const;
    // Back to lines: what was received and not taken goes through the line assembly as one chunk;
    // returns the line it completes.
    std::optional<QString> takeLines();
    // Drops everything held (texts not taken, a pending line) and goes back to lines.
    void clear();

    // Lines: the text of the line not ended yet; whether the last chunk held no CR.
    const QString &pendingText() const { return m_pending; }
    bool lineIncomplete() const { return m_lineIncomplete; }
    // Texts: characters received and not taken yet.
    qsizetype textsInHand() const { return m_buffer.size() - m_pos; }

    void setTextsNotifier(std::function<void()> notifier) { m_textsArrived = std::move(notifier); }
    void setDiscardNotifier(std::function<void(const QString &why)> notifier) { m_discarded = std::move(notifier); }

private:
    std::optional<QString> assembleLine(QString chunk);
    void addTexts(QString text);
    void dropTexts(const QString &why);
    void compact();

    Cut m_cut = Cut::Lines;
    // Lines
    QString m_pending;
    bool m_lineIncomplete = false;
    bool m_discardingLine = false;   // a line beyond the cap is being dropped up to its CR
    // Texts: not taken yet is m_buffer from m_pos; no CR between m_scanFrom and the end.
    QString m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_scanFrom = 0;
    qsizetype m_tailStart = 0;       // where the text not ended by a CR yet begins
    bool m_discardingText = false;   // a text beyond the cap is being dropped up to its CR
    bool m_lfMayFollow = false;      // the last text taken ended with the buffer's CR
    bool m_lineEndRestDue = false;   // the buffer starts with the LF of the text taken before

    std::function<void()> m_textsArrived;
    std::function<void(const QString &)> m_discarded;
};
