// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/notices.h"

#include <QMap>
#include <QStringList>

// The window's non-modal notices as plain values: what each topic shows now, and every text shown.
class FakeNotices : public Notices
{
public:
    void showNotice(Topic topic, const QString &text) override
    {
        current[topic] = text;
        shown << text;
    }
    void clearNotice(Topic topic) override { current.remove(topic); }

    QString text(Topic topic = Topic::ResultsStore) const { return current.value(topic); }

    QMap<Topic, QString> current;
    QStringList shown;
};
