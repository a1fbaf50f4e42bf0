// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Texts the operator must see while the serial line goes on: a modal box would hold the line (the
// unit gets no echo while it is open), so these are shown without one. Each topic has at most one
// notice at a time; showing it again replaces its text. The window shows them in a non-modal box;
// tests record them.
class Notices
{
public:
    enum class Topic {
        ResultsStore,   // the results collection cannot store (or look up) yet and retries
        ResultsHold,    // the results collection holds after an interruption (the window's hold bar)
        DatabaseFile,   // the open election database file went away while the program runs
    };

    virtual ~Notices() = default;
    virtual void showNotice(Topic topic, const QString &text) = 0;
    virtual void clearNotice(Topic topic) = 0;
};
