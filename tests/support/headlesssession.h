// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/terminalsession.h"
#include "config/settingsstore.h"
#include "support/fakeclock.h"
#include "support/fakeserialdevice.h"
#include "support/fakewindowcontrols.h"
#include "support/scriptedprompter.h"
#include "terminal/textbox.h"

#include <memory>

// A session without a window, on the test doubles of everything it is given: a test sets the
// options and the operator's first answers, then starts it.
struct HeadlessSession
{
    explicit HeadlessSession(const QString &settingsPath) : settings(settingsPath) {}
    ~HeadlessSession()
    {
        session.reset();
        if (!started)
            delete device;   // the session owns it once made
    }
    HeadlessSession(const HeadlessSession &) = delete;
    HeadlessSession &operator=(const HeadlessSession &) = delete;

    // Makes the session and runs its start-up steps.
    TerminalSession &start()
    {
        started = true;
        session = std::make_unique<TerminalSession>(std::unique_ptr<SerialDevice>(device), window, box, prompter, clock,
                                                    settings, options);
        session->startUp();
        return *session;
    }

    SettingsStore settings;
    FakeWindowControls window;
    StringTextBox box;
    ScriptedPrompter prompter;
    FakeClock clock;
    FakeSerialDevice *device = new FakeSerialDevice;
    TerminalSession::Options options;
    std::unique_ptr<TerminalSession> session;

private:
    bool started = false;
};
