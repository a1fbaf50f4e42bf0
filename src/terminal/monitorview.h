// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The monitor pane as the commands see it: shown or hidden, and its height. The window implements
// it over its dock; a session without a window keeps plain values.
class MonitorView
{
public:
    virtual ~MonitorView() = default;
    virtual void setPaneVisible(bool visible) = 0;
    virtual bool paneVisible() const = 0;
    virtual void setPaneHeight(int pixels) = 0;
    virtual int paneHeight() const = 0;
};

class PlainMonitorView : public MonitorView
{
public:
    void setPaneVisible(bool visible) override { m_visible = visible; }
    bool paneVisible() const override { return m_visible; }
    void setPaneHeight(int pixels) override { m_height = pixels; }
    int paneHeight() const override { return m_height; }

private:
    bool m_visible = false;
    int m_height = 0;
};
