// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

// Writes an election database with the three tables and the given rows (tests only).
// Returns false with *error when it cannot.
struct ElectionRows
{
    QList<QVariantList> voters;       // 12 values each
    QList<QVariantList> candidates;   // 11 values each
    QList<QVariantList> results;      // 3 values each
};
bool writeElectionDb(const QString &path, const ElectionRows &rows, QString *error = nullptr);
