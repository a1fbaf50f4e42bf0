// SPDX-License-Identifier: GPL-3.0-or-later
#include "importfixtures.h"

#include "database/bulkwriter.h"
#include "database/electiondatabase.h"
#include "database/electionschema.h"
#include "database/recordset.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace ImportFixtures {

// A failed check leaves this helper only: the calling test is marked failed but runs on to its
// next statement.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A short write or an error (-1) differs from the size and fails here, before a test reads a
    // truncated file.
    QCOMPARE(f.write(bytes), bytes.size());
}

void makeDatabase(const QString &path, const QList<QVariantList> &voters, const QList<QVariantList> &candidates,
                  const QList<QVariantList> &results)
{
    ElectionSchema::createDatabase(path);
    BulkWriter w(path);
    w.begin();
    // Table names come from the schema definitions, so a fixture follows a rename there. The three
    // tables are filled between one begin and one commit.
    const QList<QPair<QString, QList<QVariantList>>> tables{{ElectionDatabase::voters().name, voters},
                                                            {ElectionDatabase::candidates().name, candidates},
                                                            {ElectionDatabase::results().name, results}};
    for (const auto &t : tables) {
        w.startTable(t.first, BulkWriter::Mode::Append);
        for (const QVariantList &r : t.second)
            w.insertVariants(r);
    }
    w.commit();
}

QList<QVariantList> rows(const QString &path, const QString &table)
{
    ElectionDatabase db(path);
    db.open();
    // The width comes from the schema definition, since fields are read by index. A name that
    // matches none of the three leaves it 0, and each record then gives an empty row.
    int columns = 0;
    for (const auto *def :
         {&ElectionDatabase::voters(), &ElectionDatabase::candidates(), &ElectionDatabase::results()}) {
        if (def->name == table)
            columns = int(def->columns.size());
    }
    auto rs = db.openRecordset(table);
    QList<QVariantList> out;
    while (!rs->eof()) {
        QVariantList row;
        for (int i = 0; i < columns; ++i)
            row << rs->field(i);
        out << row;
        rs->moveNext();
    }
    return out;
}

QString accessFixtures()
{
    // The macro holds folders separated by '|'; the first one that exists wins, so their order
    // matters.
    for (const QString &dir : QStringLiteral(KT_ACCESS_FIXTURES).split(QLatin1Char('|'))) {
        if (QDir(dir).exists())
            return QDir::cleanPath(dir);
    }
    return QString();
}

}   // namespace ImportFixtures
