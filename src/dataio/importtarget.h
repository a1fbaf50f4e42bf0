// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// What an import may write into each column of VotersList, CandList or ResultsList.
struct TargetColumn
{
    enum class Kind {
        Integer,   // a whole number
        Count,     // a vote count: a whole number from 0 to 32767, as the unit sends them
        Text,
    };
    QString name;
    Kind kind = Kind::Text;
    bool required = false;   // an empty value refuses the row (the keys the exchanges look up)
    // A name column (FName of VotersList and CandList): without a source column every row would be
    // stored without a name, so the import refuses unless the operator allows it to stay empty.
    bool needsSource = false;
    int width = 0;           // characters of the unit's field for this column; 0: no limit
    QVariant whenUnmapped;   // stored when no source column is mapped to it (null, or Votes 0)
};

namespace ImportTargets {

// "VotersList", "CandList", "ResultsList".
QStringList tableNames();
// The columns in ordinal order; empty for a name that is not one of the three.
QList<TargetColumn> columns(const QString &table);

}   // namespace ImportTargets

// Which source column fills each target column.
class ColumnMapping
{
public:
    ColumnMapping() = default;
    // By header name where names match (letter case, spaces and punctuation ignored: "Ward No"
    // and "ward_no" fill WardNo), then by the common names of each column ("First Name" fills
    // FName, "Serial No" SlNo: synonymsOf()); when no name matches at all, by position (the first
    // source column fills the first target column, and so on).
    static ColumnMapping automatic(const QStringList &sourceColumns, const QList<TargetColumn> &targets);
    // The letters and digits of a name, case-folded: "Sl. No" -> "slno".
    static QString normalized(const QString &name);
    // The other header names (normalized) that fill a target column.
    static QStringList synonymsOf(const QString &target);

    int targetCount() const { return int(m_sources.size()); }
    int sourceFor(int target) const;   // -1: none
    void setSource(int target, int source);
    bool byName() const { return m_byName; }

    // "SOURCE=TARGET,SOURCE=TARGET": SOURCE a source column's name or its number (1 for the
    // first), TARGET a target column's name; each pair replaces what the target had. Over a
    // mapping by name the other columns keep theirs; a mapping by position is replaced as a whole
    // (only the named pairs remain). Returns the
    // problem as text, empty when all pairs apply.
    QString apply(const QString &pairs, const QStringList &sourceColumns, const QList<TargetColumn> &targets);

    // One line per target column: "WardNo <- Ward No", "Votes <- (none)".
    QStringList describe(const QStringList &sourceColumns, const QList<TargetColumn> &targets) const;

    // The target columns that no source column fills, in table order.
    QStringList unmapped(const QList<TargetColumn> &targets) const;
    // Those of them that need a source (name columns), less the ones allowed to stay empty.
    QStringList missingSources(const QList<TargetColumn> &targets, const QStringList &allowedEmpty) const;
    // "FName, MName, LName have no source column: they will be empty"; empty for no names.
    static QString unmappedWarning(const QStringList &names);

private:
    QList<int> m_sources;
    bool m_byName = false;
};
