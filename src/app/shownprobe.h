// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QWidget;

// For the start-up benchmark: with KT_EXIT_WHEN_SHOWN set in the environment, the program prints
// "shown" on standard output once the main window is first exposed on the screen, and ends.
// Without it nothing is installed.
class ShownProbe : public QObject
{
public:
    static bool requested();
    // Watches the window (already shown) until its first exposure.
    static void watch(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    bool m_done = false;
};
