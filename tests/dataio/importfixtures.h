// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>

// Small helpers of the import tests: files written from bytes, election databases, and the rows
// of a table read back through the program's own recordsets.
namespace ImportFixtures {

void writeFile(const QString &path, const QByteArray &bytes);
// A new election database with the three tables; voters and candidates as given (all columns).
void makeDatabase(const QString &path, const QList<QVariantList> &voters = {},
                  const QList<QVariantList> &candidates = {}, const QList<QVariantList> &results = {});
QList<QVariantList> rows(const QString &path, const QString &table);
// The folder of the shared Access fixtures (empty when the folder is absent).
QString accessFixtures();

}   // namespace ImportFixtures
