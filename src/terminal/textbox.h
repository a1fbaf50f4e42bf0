// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The terminal text box as ShowTerminalText and the key handler see it. The window implements it
// over its text widget; tests use StringTextBox.
class TextBox
{
public:
    virtual ~TextBox() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString &text) = 0;
    // Caret and selection, 0-based like the old control's SelStart / SelLength.
    virtual void setSelection(int start, int length) = 0;
    virtual int selectionStart() const = 0;
    // Replaces the selection, or inserts at the caret when nothing is selected.
    virtual void replaceSelection(const QString &text) = 0;
};

class StringTextBox : public TextBox
{
public:
    QString text() const override { return m_text; }
    void setText(const QString &text) override
    {
        m_text = text;
        m_start = 0;
        m_length = 0;
    }
    void setSelection(int start, int length) override;
    int selectionStart() const override { return m_start; }
    void replaceSelection(const QString &text) override;

private:
    QString m_text;
    int m_start = 0;
    int m_length = 0;
};
