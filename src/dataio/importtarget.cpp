// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/importtarget.h"

#include "database/electionschema.h"
#include "exchange/exchangeprofile.h"

#include <QCoreApplication>
#include <QHash>

namespace {

// The unit's field widths by column ordinal: the padded replies of the exchange that loads the table.
QHash<int, int> widthsOf(const ExchangeProfile &profile)
{
    // Requests without a column ordinal or with another padding are left out, and columns() then
    // reads their width as 0. If two requests share an ordinal, the later one counts.
    QHash<int, int> widths;
    for (const ExchangeProfile::Request &r : profile.requests) {
        if (r.ordinal >= 0 && r.padding == ExchangeProfile::Padding::Width)
            widths.insert(r.ordinal, r.width);
    }
    return widths;
}

}   // namespace

namespace ImportTargets {

QStringList tableNames()
{
    QStringList names;
    for (const auto *def : ElectionSchema::tables())
        names << def->name;
    return names;
}

// Builds one entry per schema column, in schema order; positions in this list are the target
// indexes used throughout ColumnMapping. A table for which the schema has no columns gives an
// empty list, which ImportJob::run takes as an unknown table. The last branch sets no widths.
QList<TargetColumn> columns(const QString &table)
{
    const QList<ElectionSchema::Column> schema = ElectionSchema::columnsOf(table);
    QHash<int, int> widths;
    QStringList required;
    if (table == ElectionDatabase::voters().name) {
        widths = widthsOf(ExchangeProfile::voters());
        required = {QStringLiteral("WardNo"), QStringLiteral("BoothNo"), QStringLiteral("SlNo")};
    } else if (table == ElectionDatabase::candidates().name) {
        widths = widthsOf(ExchangeProfile::candidates());
        required = {QStringLiteral("WardNo"), QStringLiteral("SlNo")};
    } else {
        required = {QStringLiteral("Booth_No"), QStringLiteral("Cand_No")};
    }
    QList<TargetColumn> out;
    for (int i = 0; i < schema.size(); ++i) {
        TargetColumn c;
        c.name = schema[i].name;
        c.kind = schema[i].type == ElectionSchema::ColumnType::Integer ? TargetColumn::Kind::Integer
                                                                       : TargetColumn::Kind::Text;
        // Overrides the kind taken from the schema, and makes a missing source column store 0
        // rather than an empty value.
        if (c.name == QLatin1String("Votes")) {
            c.kind = TargetColumn::Kind::Count;
            c.whenUnmapped = 0;
        }
        c.required = required.contains(c.name);
        // This flag is what missingSources() checks; unlike required, it concerns the mapping and
        // not a single row.
        c.needsSource = c.name == QLatin1String("FName");
        // The position in the schema is the key, so the schema's column order and the ordinals in
        // the exchange profile have to agree.
        c.width = widths.value(i, 0);
        out << c;
    }
    return out;
}

}   // namespace ImportTargets

// Keeps letters and digits only and folds case, so "Booth_No", "Booth No" and "BOOTHNO" all become
// "boothno". A name made of punctuation alone becomes empty.
QString ColumnMapping::normalized(const QString &name)
{
    QString out;
    for (QChar c : name) {
        if (c.isLetterOrNumber())
            out += c.toCaseFolded();
    }
    return out;
}

// The key is the exact column name, while the values must be written as normalized() would give
// them, because automatic() compares them as they stand. Their order is the order of preference. A
// column not listed has no synonyms.
QStringList ColumnMapping::synonymsOf(const QString &target)
{
    // Header names seen in election offices' lists, normalized. A name fills at most one column.
    static const QHash<QString, QStringList> synonyms{
        {QStringLiteral("WardNo"), {"ward", "wardnumber", "wardnum"}},
        {QStringLiteral("BoothNo"), {"booth", "boothnumber", "boothnum", "pollingstation", "psno"}},
        {QStringLiteral("Booth_No"), {"booth", "boothnumber", "boothnum", "pollingstation", "psno"}},
        {QStringLiteral("City"), {"town", "village", "place"}},
        {QStringLiteral("SlNo"), {"serialno", "serialnumber", "serial", "sno", "srno", "sl", "slnumber", "no"}},
        {QStringLiteral("FName"), {"firstname", "first", "givenname", "forename", "name"}},
        {QStringLiteral("MName"), {"middlename", "middle", "middlenames"}},
        {QStringLiteral("LName"), {"lastname", "last", "surname", "familyname"}},
        {QStringLiteral("Sex"), {"gender"}},
        {QStringLiteral("DOB"), {"dateofbirth", "birthdate", "born"}},
        {QStringLiteral("Address1"), {"address", "addressline1", "address1line", "addr1", "street"}},
        {QStringLiteral("Address2"), {"addressline2", "addr2"}},
        {QStringLiteral("Code"), {"candidatecode", "candcode", "symbol", "symbolcode"}},
        {QStringLiteral("Cand_No"), {"candidate", "candidateno", "candidatenumber", "candno", "cand"}},
        {QStringLiteral("Votes"), {"count", "votecount", "votescast", "total"}},
    };
    return synonyms.value(target);
}

// Own names are matched for all targets before any synonym is tried, so a synonym cannot take a
// source column that bears another target's own name. For headers "Name" and "First Name", FName
// finds no "fname", then tries "firstname" before "name" and takes the second column. When two
// headers normalize alike, only the first can be matched.
ColumnMapping ColumnMapping::automatic(const QStringList &sourceColumns, const QList<TargetColumn> &targets)
{
    ColumnMapping m;
    m.m_sources.fill(-1, targets.size());
    QStringList names;
    for (const QString &s : sourceColumns)
        names << normalized(s);
    QList<bool> used(names.size(), false);
    // The columns' own names first, then their other names, each source column used once.
    for (int t = 0; t < targets.size(); ++t) {
        const int s = int(names.indexOf(normalized(targets[t].name)));
        if (s >= 0 && !used[s]) {
            m.m_sources[t] = s;
            used[s] = true;
            m.m_byName = true;
        }
    }
    for (int t = 0; t < targets.size(); ++t) {
        if (m.m_sources[t] >= 0)
            continue;
        for (const QString &synonym : synonymsOf(targets[t].name)) {
            const int s = int(names.indexOf(synonym));
            if (s >= 0 && !used[s]) {
                m.m_sources[t] = s;
                used[s] = true;
                m.m_byName = true;
                break;
            }
        }
    }
    // Used only if not one name matched, as with headers A, B, C: they fill targets 0, 1 and 2,
    // and further targets stay at -1. m_byName stays unset, which apply() relies on to recognize a
    // mapping by position.
    if (!m.m_byName) {
        for (int t = 0; t < targets.size() && t < sourceColumns.size(); ++t)
            m.m_sources[t] = t;
    }
    return m;
}

// An index out of range gives -1, the same as a column without a source, so callers need a single
// test.
int ColumnMapping::sourceFor(int target) const
{
    return target >= 0 && target < m_sources.size() ? m_sources[target] : -1;
}

// An index out of range is ignored. m_byName is not touched, so a later apply() on a mapping by
// position also discards what was set here.
void ColumnMapping::setSource(int target, int source)
{
    if (target >= 0 && target < m_sources.size())
        m_sources[target] = source;
}

// Returns an empty string on success, otherwise the reason for stopping; pairs before the faulty
// one remain applied. "Name=FName,3=LName" takes the column called Name for FName and the third
// source column for LName.
QString ColumnMapping::apply(const QString &pairs, const QStringList &sourceColumns, const QList<TargetColumn> &targets)
{
    // Pairs given over a mapping by position replace it: the rest of a positional mapping would
    // put columns the operator did not name into columns they were never meant for.
    if (m_sources.size() != targets.size() || !m_byName)
        m_sources.fill(-1, targets.size());
    m_byName = true;
    for (const QString &pair : pairs.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Split at the last equals sign, so a source name may contain one: "a=b=City" maps the
        // column "a=b" to City.
        const qsizetype eq = pair.lastIndexOf(QLatin1Char('='));
        if (eq < 0)
            return QStringLiteral("\"%1\" is not SOURCE=TARGET").arg(pair);
        const QString source = pair.left(eq).trimmed();
        const QString target = pair.mid(eq + 1).trimmed();
        int t = -1;
        for (int i = 0; i < targets.size(); ++i) {
            if (normalized(targets[i].name) == normalized(target))
                t = i;
        }
        if (t < 0) {
            QStringList names;
            for (const TargetColumn &c : targets)
                names << c.name;
            return QStringLiteral("\"%1\" is not a column of the table (its columns: %2)")
                .arg(target, names.join(QLatin1String(", ")));
        }
        int s = -1;
        // There is no break, so among headers that normalize alike the last one wins, whereas
        // automatic() takes the first.
        for (int i = 0; i < sourceColumns.size(); ++i) {
            if (normalized(sourceColumns[i]) == normalized(source))
                s = i;
        }
        bool isNumber = false;
        // A name goes before a number: a column headed "2" is chosen by "2" even if it is not the
        // second. Otherwise numbers count from 1, so "3" becomes index 2, and 0 or a number past
        // the last column is an error.
        const int number = source.toInt(&isNumber);
        if (s < 0 && isNumber && number >= 1 && number <= sourceColumns.size())
            s = number - 1;
        if (s < 0)
            return QStringLiteral("\"%1\" is not a column of the source (its columns: %2)")
                .arg(source, sourceColumns.join(QLatin1String(", ")));
        // Source columns are not marked as used here, so one may fill several targets; a later
        // pair for the same target replaces the earlier one.
        m_sources[t] = s;
    }
    return QString();
}

QStringList ColumnMapping::describe(const QStringList &sourceColumns, const QList<TargetColumn> &targets) const
{
    QStringList lines;
    for (int t = 0; t < targets.size(); ++t) {
        // An index past the end of sourceColumns is shown as "(none)", so a mapping made for a
        // wider source can still be listed.
        const int s = sourceFor(t);
        lines << QStringLiteral("%1 <- %2")
                     .arg(targets[t].name,
                          s >= 0 && s < sourceColumns.size() ? sourceColumns[s] : QStringLiteral("(none)"));
    }
    return lines;
}

QStringList ColumnMapping::unmapped(const QList<TargetColumn> &targets) const
{
    QStringList names;
    for (int t = 0; t < targets.size(); ++t) {
        if (sourceFor(t) < 0)
            names << targets[t].name;
    }
    return names;
}

// The allowed names are compared without regard to case but are not normalized: "fname" lets FName
// stay empty, "F Name" does not.
QStringList ColumnMapping::missingSources(const QList<TargetColumn> &targets, const QStringList &allowedEmpty) const
{
    QStringList names;
    for (int t = 0; t < targets.size(); ++t) {
        if (targets[t].needsSource && sourceFor(t) < 0 && !allowedEmpty.contains(targets[t].name, Qt::CaseInsensitive))
            names << targets[t].name;
    }
    return names;
}

// Returns an empty string when no column is named, so the caller can show the result as it is.
QString ColumnMapping::unmappedWarning(const QStringList &names)
{
    if (names.isEmpty())
        return QString();
    if (names.size() == 1)
        return QCoreApplication::translate("ColumnMapping", "%1 has no source column: it will be empty")
            .arg(names.constFirst());
    return QCoreApplication::translate("ColumnMapping", "%1 have no source column: they will be empty")
        .arg(names.join(QLatin1String(", ")));
}
